;; A widget that draws a 600 × 400 frame holding one blue button, the target "press": red with the state
;; {"n":0} until a click on the button reaches it, then green with {"n":1}.
(module
  (import "pelto" "widget_render" (func $widget_render (param i32 i32) (result i32)))
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "{\"root\":{\"type\":\"frame\",\"width\":600,\"height\":400,\"fill\":\"#ff0000\",\"children\":[{\"type\":\"rectangle\",\"name\":\"Press\",\"target\":\"press\",\"x\":40,\"y\":40,\"width\":160,\"height\":60,\"fill\":\"#0000ff\"}]},\"state\":{\"n\":0}}")  ;; 204
  (data (i32.const 256) "{\"root\":{\"type\":\"frame\",\"width\":600,\"height\":400,\"fill\":\"#00ff00\",\"children\":[{\"type\":\"rectangle\",\"name\":\"Press\",\"target\":\"press\",\"x\":40,\"y\":40,\"width\":160,\"height\":60,\"fill\":\"#0000ff\"}]},\"state\":{\"n\":1}}")  ;; 204
  ;; 1 when the input read to 1024 holds "press": only a click's event names the target.
  (func $pressed (param $n i32) (result i32) (local $i i32)
    (block $done
      (loop $l
        (br_if $done (i32.gt_u (i32.add (local.get $i) (i32.const 5)) (local.get $n)))
        (if (i32.and (i32.eq (i32.load (i32.add (i32.const 1024) (local.get $i))) (i32.const 0x73657270))
                     (i32.eq (i32.load8_u (i32.add (i32.const 1028) (local.get $i))) (i32.const 0x73)))
          (then (return (i32.const 1))))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br $l)))
    (i32.const 0))
  (func (export "brendosta_run") (param $len i32) (result i32)
    (drop (call $widget_render
      (select (i32.const 256) (i32.const 0) (call $pressed (call $reply_read (i32.const 1024) (i32.const 60000))))
      (i32.const 204)))
    (i32.const 0)))
