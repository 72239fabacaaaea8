;; Status 3 with the output the input names: "nope" (input "msg"), blanks (input "blank") or none.
(module
  (import "pelto" "set_output" (func $set_output (param i32 i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "nope")
  (data (i32.const 8) "  \t ")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (if (i32.eq (local.get $len) (i32.const 3)) (then (call $set_output (i32.const 0) (i32.const 4))))
    (if (i32.eq (local.get $len) (i32.const 5)) (then (call $set_output (i32.const 8) (i32.const 4))))
    (if (i32.eq (local.get $len) (i32.const 6)) (then (return (i32.const -1))))
    (i32.const 3)))
