;; One bulk instruction of each kind over many elements: a 1 MiB memory.fill and memory.copy and a
;; 100000-element table.fill.
(module
  (memory (export "memory") 32)
  (table $t 100000 funcref)
  (func (export "brendosta_run") (param i32) (result i32)
    (memory.fill (i32.const 0) (i32.const 7) (i32.const 1048576))
    (memory.copy (i32.const 1048576) (i32.const 0) (i32.const 1048576))
    (table.fill $t (i32.const 0) (ref.null func) (i32.const 100000))
    (i32.const 0)))
