;; What the input's length chooses: 1 `nop`s, 2 a call of an empty function, 3 the same call through the
;; table; each in an arm of its own, so that the runs differ in those instructions alone.
(module
  (type $t (func))
  (memory (export "memory") 1)
  (table 1 funcref)
  (elem (i32.const 0) $f)
  (func $f (type $t))
  (func (export "brendosta_run") (param $len i32) (result i32)
    (if (i32.eq (local.get $len) (i32.const 1)) (then (nop) (nop)))
    (if (i32.eq (local.get $len) (i32.const 2)) (then (nop) (call $f)))
    (if (i32.eq (local.get $len) (i32.const 3)) (then (i32.const 0) (call_indirect (type $t))))
    (i32.const 0)))
