(module
  (memory (export "memory") 1025)
  (func (export "brendosta_run") (param i32) (result i32) (i32.const 0)))
