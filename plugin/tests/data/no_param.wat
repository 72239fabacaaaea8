(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (result i32) (i32.const 0)))
