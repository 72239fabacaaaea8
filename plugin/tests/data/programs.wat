;; Control flow, tables, bulk memory and multi-value, each export taking and giving an i32: run by both
;; engines on a range of inputs (wasm_diff_test).
(module
  (type $i2i (func (param i32) (result i32)))
  (type $v2i (func (result i32)))
  (table $t 4 8 funcref)
  (table $ext 2 externref)
  (memory 1 2)
  (global $g (mut i32) (i32.const 7))
  (global $k i64 (i64.const -3))
  (elem (table $t) (i32.const 0) func $double $seven)
  (elem $passive func $double $seven $double)
  (data $bytes "\01\02\03\04\05\06\07\08")

  (func $double (type $i2i) (i32.mul (local.get 0) (i32.const 2)))
  (func $seven (type $v2i) (i32.const 7))

  ;; br_table over five arms, the last one the default.
  (func (export "switch") (param $x i32) (result i32)
    (block $d (block $c (block $b (block $a
      (br_table $a $b $c $d (local.get $x)))
      (return (i32.const 10)))
      (return (i32.const 11)))
      (return (i32.const 12)))
    (i32.const 13))

  ;; A loop with an early exit and a value carried out of a block.
  (func (export "sum_to") (param $n i32) (result i32) (local $i i32) (local $s i32)
    (block $out (result i32)
      (loop $l
        (drop (br_if $out (i32.const -1) (i32.gt_u (local.get $i) (i32.const 1000))))
        (local.set $s (i32.add (local.get $s) (local.get $i)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br_if $l (i32.le_u (local.get $i) (local.get $n))))
      (local.get $s)))

  ;; Counters stepped and compared with constants, signed and unsigned, on both sides of the sign bit.
  (func (export "counters") (param $x i32) (result i32) (local $i i32) (local $n i32)
    (local.set $i (i32.add (local.get $x) (i32.const -3)))
    (loop $l
      (local.set $n (i32.add (local.get $n) (i32.const 1)))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.and (i32.lt_s (local.get $i) (i32.const 3)) (i32.lt_u (local.get $n) (i32.const 10)))))
    (i32.add (i32.mul (local.get $n) (i32.const 16))
      (i32.add (i32.mul (i32.lt_u (local.get $x) (i32.const 0x80000001)) (i32.const 4))
        (i32.lt_s (local.get $x) (i32.const -5)))))

  ;; Block parameters and two results.
  (func $pair (param i32) (result i32 i32) (local.get 0) (i32.add (local.get 0) (i32.const 1)))
  (func (export "multi") (param $x i32) (result i32)
    (call $pair (local.get $x))
    (block (param i32 i32) (result i32) (i32.sub))
    (i32.mul (i32.const 100)))

  ;; Indirect calls: 0 and 1 hit, 1 with the wrong type, 2 and 3 are empty, 4 is past the table.
  (func (export "indirect") (param $x i32) (result i32)
    (if (result i32) (i32.eq (local.get $x) (i32.const 1))
      (then (call_indirect $t (type $v2i) (local.get $x)))
      (else (call_indirect $t (type $i2i) (i32.const 21) (local.get $x)))))
  (func (export "indirect_wrong") (param $x i32) (result i32)
    (call_indirect $t (type $v2i) (i32.const 0)))

  ;; Tables grown, filled, copied and initialised.
  (func (export "tables") (param $x i32) (result i32) (local $old i32)
    (local.set $old (table.grow $t (ref.null func) (local.get $x)))
    (table.init $t $passive (i32.const 2) (i32.const 0) (i32.const 2))
    (table.copy $t $t (i32.const 0) (i32.const 2) (i32.const 2))
    (drop (table.grow $ext (ref.null extern) (i32.const 1)))
    (i32.add (i32.mul (local.get $old) (i32.const 1000))
      (i32.add (i32.mul (table.size $t) (i32.const 10)) (table.size $ext))))

  ;; Bulk memory: init, fill, copy (overlapping), then loads of every width and sign.
  (func (export "bulk") (param $x i32) (result i32)
    (memory.init $bytes (i32.const 100) (i32.const 0) (i32.const 8))
    (memory.fill (i32.const 200) (i32.const 0xF0) (local.get $x))
    (memory.copy (i32.const 102) (i32.const 100) (i32.const 6))
    (i32.add (i32.load8_s (i32.add (i32.const 200) (i32.rem_u (local.get $x) (i32.const 8))))
      (i32.add (i32.load16_u (i32.const 104)) (i32.wrap_i64 (i64.load32_s (i32.const 102))))))
  (func (export "bulk_out_of_bounds") (param $x i32) (result i32)
    (memory.fill (i32.const 65530) (i32.const 1) (local.get $x))
    (i32.load8_u (i32.const 65530)))
  (func (export "grow") (param $x i32) (result i32)
    (i32.add (i32.mul (memory.grow (local.get $x)) (i32.const 10)) (memory.size)))

  ;; Globals, select, sign extension.
  (func (export "globals") (param $x i32) (result i32)
    (global.set $g (i32.add (global.get $g) (local.get $x)))
    (select (global.get $g) (i32.wrap_i64 (global.get $k)) (i32.and (local.get $x) (i32.const 1))))
  (func (export "extend") (param $x i32) (result i32)
    (i32.add (i32.extend8_s (local.get $x)) (i32.extend16_s (i32.mul (local.get $x) (i32.const 300)))))
  (func (export "unreachable") (param $x i32) (result i32)
    (if (local.get $x) (then unreachable))
    (i32.const 1)))
