// A plug-in in C that does what its `script` parameter says, one step per line:
//   call ID PARAMS   runs a command; its status and reply are added to the output as "S REPLY\n"
//   must ID PARAMS   the same, and the run fails when the command is refused
//   log TEXT, notify TEXT, out TEXT (the output is TEXT alone), fail (the run reports failure)
//   set KEY VALUE, get KEY, del KEY   settings; set and get add "S REPLY\n" to the output
//   ui JSON, widget JSON, close       panels and widgets; ui and widget add "S REPLY\n"
//   sel                               the selection, added as "REPLY\n"
//   input                             the run's input, added as "INPUT\n"
// A line starting "E " runs only in event and click runs, one starting "N " only in the others.
// Without a `script` parameter (a widget's runs have none) the script is the plug-in's setting "script".
#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))

IMPORT("call") int call(const char* id, int id_len, const char* params, int params_len);
IMPORT("selection") int selection(void);
IMPORT("reply_len") int reply_len(void);
IMPORT("reply_read") int reply_read(char* dst, int capacity);
IMPORT("log") void log_line(const char* text, int len);
IMPORT("notify") void notify(const char* text, int len);
IMPORT("set_output") void set_output(const char* text, int len);
IMPORT("ui_show") int ui_show(const char* text, int len);
IMPORT("widget_render") int widget_render(const char* text, int len);
IMPORT("ui_close") void ui_close(void);
IMPORT("setting_get") int setting_get(const char* key, int key_len);
IMPORT("setting_set") int setting_set(const char* key, int key_len, const char* value, int value_len);
IMPORT("setting_delete") void setting_delete(const char* key, int key_len);

// Without a C library: the copies the compiler makes of loops call these.
void* memcpy(void* dst, const void* src, unsigned long n) {
    volatile char* d = dst;  // volatile: the loop must not become a call to itself
    const char* s = src;
    while (n--)
        *d++ = *s++;
    return dst;
}
void* memset(void* dst, int c, unsigned long n) {
    volatile char* d = dst;
    while (n--)
        *d++ = (char)c;
    return dst;
}

#define CAP (1 << 20)
static char input[CAP];
static char script[CAP];
static char out[CAP];
static int out_len;
static char reply[CAP];

static int starts(const char* s, int n, const char* word) {
    int i = 0;
    for (; word[i]; ++i)
        if (i >= n || s[i] != word[i]) return 0;
    return 1;
}

static void emit(const char* s, int n) {
    for (int i = 0; i < n && out_len < CAP; ++i)
        out[out_len++] = s[i];
}

static void emit_reply(int status, int with_status) {
    if (with_status) {
        char c = (char)('0' + status);
        emit(&c, 1);
        emit(" ", 1);
    }
    int n = reply_read(reply, CAP);
    emit(reply, n);
    emit("\n", 1);
}

// A JSON string's text from `at` (just past its opening quote), unescaped (ASCII escapes only).
static int unescape(const char* src, int n, int at) {
    int len = 0;
    for (int j = at; j < n && len < CAP; ++j) {
        char c = src[j];
        if (c == '"') return len;
        if (c == '\\' && j + 1 < n) {
            char e = src[++j];
            script[len++] = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            script[len++] = c;
        }
    }
    return len;
}

// The string member "script" of the input; a run without one (a widget's) takes the setting "script".
static int read_script(int n) {
    const char* key = "\"script\":\"";
    for (int i = 0; i + 10 <= n; ++i)
        if (starts(input + i, n - i, key)) return unescape(input, n, i + 10);
    if (setting_get("script", 6) != 0) return 0;
    int m = reply_read(reply, CAP);
    return m > 0 && reply[0] == '"' ? unescape(reply, m, 1) : 0;
}

static int find_space(const char* s, int n) {
    for (int i = 0; i < n; ++i)
        if (s[i] == ' ') return i;
    return n;
}

__attribute__((export_name("brendosta_run"))) int brendosta_run(int input_len) {
    int n = reply_read(input, input_len < CAP ? input_len : CAP);
    int event = 0;
    for (int i = 0; i + 8 <= n; ++i)
        if (starts(input + i, n - i, "\"event\":") && !starts(input + i + 8, n - i - 8, "null")) event = 1;
    int len = read_script(n);
    out_len = 0;
    int own_output = 0;
    for (int at = 0; at < len;) {
        int end = at;
        while (end < len && script[end] != '\n')
            ++end;
        const char* line = script + at;
        int ln = end - at;
        at = end + 1;
        if (starts(line, ln, "E ") || starts(line, ln, "N ")) {
            if ((line[0] == 'E') != event) continue;
            line += 2;
            ln -= 2;
        }
        int sp = find_space(line, ln);
        const char* arg = line + sp + (sp < ln);
        int an = ln - sp - (sp < ln);
        if (starts(line, ln, "call ") || starts(line, ln, "must ")) {
            int s2 = find_space(arg, an);
            const char* params = arg + s2 + (s2 < an);
            int status = call(arg, s2, params, an - s2 - (s2 < an));
            emit_reply(status, 1);
            if (status != 0 && line[0] == 'm') {
                set_output(out, out_len);
                return 1;
            }
        } else if (starts(line, ln, "log ")) {
            log_line(arg, an);
        } else if (starts(line, ln, "notify ")) {
            notify(arg, an);
        } else if (starts(line, ln, "out ")) {
            set_output(arg, an);
            own_output = 1;
        } else if (starts(line, ln, "fail")) {
            if (!own_output) set_output(out, out_len);
            return 1;
        } else if (starts(line, ln, "set ")) {
            int s2 = find_space(arg, an);
            emit_reply(setting_set(arg, s2, arg + s2 + (s2 < an), an - s2 - (s2 < an)), 1);
        } else if (starts(line, ln, "get ")) {
            emit_reply(setting_get(arg, an), 1);
        } else if (starts(line, ln, "del ")) {
            setting_delete(arg, an);
        } else if (starts(line, ln, "ui ")) {
            emit_reply(ui_show(arg, an), 1);
        } else if (starts(line, ln, "widget ")) {
            emit_reply(widget_render(arg, an), 1);
        } else if (starts(line, ln, "close")) {
            ui_close();
        } else if (starts(line, ln, "sel")) {
            selection();
            emit_reply(0, 0);
        } else if (starts(line, ln, "input")) {
            emit(input, n);
            emit("\n", 1);
        }
    }
    if (!own_output) set_output(out, out_len);
    return 0;
}
