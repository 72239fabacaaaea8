;; Draws a rectangle and then counts down a few hundred million steps before it ends: a run that outlasts
;; a short wait for its answer and still ends, with its change kept, within its instruction budget.
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 16) "shape.rectangle")
  (data (i32.const 64) "{\"x\":10,\"y\":10,\"width\":50,\"height\":40}")
  (func (export "brendosta_run") (param i32) (result i32)
    (local $n i32)
    (drop (call $call (i32.const 16) (i32.const 15) (i32.const 64) (i32.const 38)))
    (local.set $n (i32.const 120000000))
    (loop $l
      (local.set $n (i32.sub (local.get $n) (i32.const 1)))
      (br_if $l (local.get $n)))
    (i32.const 0)))
