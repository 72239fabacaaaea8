;; Input length 0 notifies 300 letters; otherwise a tab and a line break.
(module
  (import "pelto" "notify" (func $notify (param i32 i32)))
  (memory (export "memory") 1)
  (data (i32.const 1000) "\09\0a")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (memory.fill (i32.const 0) (i32.const 98) (i32.const 300))
    (if (i32.eqz (local.get $len))
      (then (call $notify (i32.const 0) (i32.const 300)))
      (else (call $notify (i32.const 1000) (i32.const 2))))
    (i32.const 0)))
