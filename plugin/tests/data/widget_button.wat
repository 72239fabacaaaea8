;; A widget that draws a 600 × 400 red frame holding one blue button, the target "press", whatever the
;; event.
(module
  (import "pelto" "widget_render" (func $widget_render (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "{\"root\":{\"type\":\"frame\",\"width\":600,\"height\":400,\"fill\":\"#ff0000\",\"children\":[{\"type\":\"rectangle\",\"name\":\"Press\",\"target\":\"press\",\"x\":40,\"y\":40,\"width\":160,\"height\":60,\"fill\":\"#0000ff\"}]},\"state\":{\"n\":0}}")  ;; 204
  (func (export "brendosta_run") (param $len i32) (result i32)
    (drop (call $widget_render (i32.const 0) (i32.const 204)))
    (i32.const 0)))
