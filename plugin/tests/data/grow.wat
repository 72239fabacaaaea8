;; Grows past 64 MiB (refused: -1), then within it; status 0 when both came out as expected.
(module
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param i32) (result i32)
    (if (i32.ne (memory.grow (i32.const 1024)) (i32.const -1)) (then (return (i32.const 1))))
    (if (i32.ne (memory.grow (i32.const 1023)) (i32.const 1)) (then (return (i32.const 2))))
    (i32.store (i32.const 67108860) (i32.const 7))
    (i32.const 0)))
