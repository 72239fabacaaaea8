(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32)
    (i32.div_s (i32.const 1) (local.get 0))))
