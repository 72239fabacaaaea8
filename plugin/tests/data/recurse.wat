;; Input "a": endless recursion; otherwise a chain of a million nested calls.
(module
  (memory (export "memory") 1)
  (func $f (call $f))
  (func $down (param $n i32) (result i32)
    (if (result i32) (i32.eqz (local.get $n))
      (then (i32.const 0))
      (else (call $down (i32.sub (local.get $n) (i32.const 1))))))
  (func (export "brendosta_run") (param $len i32) (result i32)
    (if (i32.eq (local.get $len) (i32.const 1)) (then (call $f)))
    (call $down (i32.const 1000000))))
