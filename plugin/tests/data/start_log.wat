(module
  (import "pelto" "log" (func $log (param i32 i32)))
  (memory (export "memory") 1)
  (func $start (call $log (i32.const 0) (i32.const 1)))
  (start $start)
  (func (export "brendosta_run") (param i32) (result i32) (i32.const 0)))
