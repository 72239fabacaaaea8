;; Calls `test.count` again and again and never ends: a run whose slices are bounded by its calls' time.
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "test.count")
  (data (i32.const 64) "{}")
  (func (export "brendosta_run") (param i32) (result i32)
    (loop $l (drop (call $call (i32.const 0) (i32.const 10) (i32.const 64) (i32.const 2))) (br $l))
    (i32.const 0)))
