;; Draws a rectangle and then never ends: a run that must be stopped from outside, and whose change
;; must not stay behind when it is.
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 16) "shape.rectangle")
  (data (i32.const 64) "{\"x\":10,\"y\":10,\"width\":50,\"height\":40}")
  (func (export "brendosta_run") (param i32) (result i32)
    (drop (call $call (i32.const 16) (i32.const 15) (i32.const 64) (i32.const 38)))
    (loop $l (br $l))
    (i32.const 0)))
