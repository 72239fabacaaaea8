// An example plug-in with a panel and an on-canvas widget.
//
// Its command "panel" shows a panel with one control of each kind; using a control runs the module again
// with the panel's event in its input, and the module hands that input back as its output, so the run's
// report shows what an event carries. As a widget it draws a card whose "+" button counts its clicks in
// the widget's state.
//
// Build (Debian's clang and lld):
//   clang --target=wasm32 -O2 -nostdlib -Wl,--no-entry counter.c -o counter.wasm

#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))
#define EXPORT(name) __attribute__((export_name(name)))

IMPORT("reply_read") int reply_read(char* dst, int capacity);
IMPORT("set_output") void set_output(const char* text, int len);
IMPORT("ui_show") int ui_show(const char* text, int len);
IMPORT("widget_render") int widget_render(const char* text, int len);

#define CAP 65536
static char input[CAP];
static char out[4096];

static int length(const char* text) {
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Where `key` first starts in the input, or -1.
static int find(int n, const char* key) {
    const int k = length(key);
    for (int i = 0; i + k <= n; ++i) {
        int j = 0;
        while (j < k && input[i + j] == key[j])
            ++j;
        if (j == k) return i;
    }
    return -1;
}

static int append(int at, const char* text) {
    for (int i = 0; text[i] && at < (int)sizeof out - 1; ++i)
        out[at++] = text[i];
    out[at] = '\0';
    return at;
}

static int append_number(int at, int v) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0 && at < (int)sizeof out - 1)
        out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

// The count kept in the widget's state: the number after `"count":`, 0 without one.
static int kept_count(int n) {
    int at = find(n, "\"count\":");
    if (at < 0) return 0;
    at += 8;
    int v = 0;
    while (at < n && input[at] >= '0' && input[at] <= '9' && v < 1000000)
        v = v * 10 + (input[at++] - '0');
    return v;
}

static const char panel[] =
    "{\"title\":\"Counter settings\",\"controls\":["
    "{\"name\":\"label\",\"label\":\"Label\",\"type\":\"text\",\"default\":\"Clicks\"},"
    "{\"name\":\"step\",\"label\":\"Step\",\"type\":\"number\",\"default\":1,\"min\":1,\"max\":10},"
    "{\"name\":\"dark\",\"label\":\"Dark card\",\"type\":\"boolean\",\"default\":false},"
    "{\"name\":\"shape\",\"label\":\"Shape\",\"type\":\"select\",\"options\":[\"card\",\"pill\"],"
    "\"default\":\"card\"},"
    "{\"name\":\"accent\",\"label\":\"Accent\",\"type\":\"color\",\"default\":\"#3B5BDB\"},"
    "{\"name\":\"size\",\"label\":\"Size\",\"type\":\"list\",\"options\":[\"S\",\"M\",\"L\"],\"default\":"
    "\"M\"},"
    "{\"name\":\"reset\",\"label\":\"Reset\",\"type\":\"button\"},"
    "{\"type\":\"note\",\"label\":\"Changes apply to the next widget.\"}]}";

EXPORT("brendosta_run") int brendosta_run(int input_len) {
    const int n = reply_read(input, input_len < CAP ? input_len : CAP);
    if (find(n, "\"command\":\"widget\"") >= 0) {
        // A click on the "+" target counts one more; the first drawing starts at 0.
        const int count = kept_count(n) + (find(n, "\"target\":\"plus\"") >= 0 ? 1 : 0);
        int at = append(0, "{\"state\":{\"count\":");
        at = append_number(at, count);
        at = append(
            at,
            "},\"root\":{\"name\":\"Counter\",\"fill\":\"#FFFFFF\",\"stroke\":\"#D0D5DD\",\"radius\":12,"
            "\"layout\":\"horizontal\",\"gap\":12,\"padding\":16,\"children\":["
            "{\"type\":\"text\",\"text\":\"Clicks: ");
        at = append_number(at, count);
        at = append(at,
                    "\",\"size\":18,\"bold\":true},"
                    "{\"type\":\"ellipse\",\"name\":\"Plus\",\"target\":\"plus\",\"width\":28,\"height\":28,"
                    "\"fill\":\"#3B5BDB\"}]}}");
        return widget_render(out, at) == 0 ? 0 : 1;
    }
    if (find(n, "\"event\":") >= 0) {
        // The event and the panel's values, as the run's output.
        set_output(input, n);
        return 0;
    }
    if (ui_show(panel, sizeof panel - 1) != 0) {
        // The refusal's text is the reply: it becomes the run's error.
        const int m = reply_read(out, sizeof out);
        set_output(out, m);
        return 1;
    }
    set_output("\"shown\"", 7);
    return 0;
}
