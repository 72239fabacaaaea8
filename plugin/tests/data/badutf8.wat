(module
  (import "pelto" "log" (func $log (param i32 i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "\ff\fe")
  (func (export "brendosta_run") (param i32) (result i32)
    (call $log (i32.const 0) (i32.const 2))
    (i32.const 0)))
