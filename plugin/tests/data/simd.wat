(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32)
    (drop (i32x4.splat (local.get 0)))
    (i32.const 0)))
