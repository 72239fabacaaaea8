(module
  (import "pelto" "log" (func (param i32) (result i32)))
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32) (i32.const 0)))
