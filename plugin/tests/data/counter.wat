;; Counts its runs in memory: status 0 on the first, 1 on the second.
(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32)
    (i32.store (i32.const 0) (i32.add (i32.load (i32.const 0)) (i32.const 1)))
    (i32.sub (i32.load (i32.const 0)) (i32.const 1))))
