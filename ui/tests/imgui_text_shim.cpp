// Counts every call into ImGui's own text and font machinery made by the test program: the interface
// draws text through its galleys alone (ImGui's 16-bit atlas drops characters past U+FFFF), so a frame
// of widgets must make none. The linker sends each symbol here (--wrap, see ui/CMakeLists.txt).
#include "ui/tests/imgui_text_shim.h"

#include <atomic>
#include <cstdarg>

#include <imgui.h>
#include <imgui_internal.h>

namespace {
// Constant-initialised, so calls made from static constructors count too, and atomic, so calls
// from several threads are not lost.
std::atomic<std::size_t> g_calls{0};
}  // namespace

namespace brendosta::ui::testing {
// Nothing here resets the count. To check one frame, read it before and after and compare the two.
std::size_t imgui_text_calls() {
    return g_calls.load();
}
}  // namespace brendosta::ui::testing

// The calling convention is C++'s either way: the names only have to match the linker's.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {
// With --wrap, the linker resolves each __real_ name to ImGui's own function. The rest of the name
// is the mangled C++ signature, so a parameter type that changes in ImGui changes the symbol, and
// the declaration, the wrapper and the linker option must then change together.
void __real__ZN5ImGui10RenderTextE6ImVec2PKcS2_b(ImVec2, const char*, const char*, bool);
ImVec2 __real__ZN5ImGui12CalcTextSizeEPKcS1_bf(const char*, const char*, bool, float);
void __real__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(const ImVec2&, const ImVec2&,
                                                                            const char*, const char*,
                                                                            const ImVec2*, const ImVec2&,
                                                                            const ImRect*);
void __real__ZN5ImGui8PushFontEP6ImFont(ImFont*);
// Member functions are declared as plain functions with the object as an explicit first parameter,
// which is where the Itanium C++ ABI passes `this`.
void __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList*, const ImFont*, float,
                                                                         const ImVec2&, ImU32, const char*,
                                                                         const char*, float, const ImVec4*);
// Both AddText overloads need their own entry: their symbols differ only in the encoded parameter
// list.
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList*, const ImVec2&, ImU32, const char*,
                                                     const char*);
// The K in ZNK marks a const member function, hence the pointer to a const font.
void __real__ZNK6ImFont10RenderTextEP10ImDrawListf6ImVec2jRK6ImVec4PKcS7_fb(const ImFont*, ImDrawList*, float,
                                                                            ImVec2, ImU32, const ImVec4&,
                                                                            const char*, const char*, float,
                                                                            bool);
ImVec2 __real__ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_(const ImFont*, float, float, float, const char*,
                                                       const char*, const char**);
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char*, const char*);
// The __va_list_tag part is how va_list is mangled on x86-64 System V. Other ABIs encode va_list
// differently, so this name holds only for such targets.
void __real__ZN5ImGui5TextVEPKcP13__va_list_tag(const char*, va_list);

// The wrappers share one pattern: count, then forward the arguments unchanged, so what ImGui draws
// is the same as without them. ImGui's RenderText itself draws through ImDrawList::AddText, so one
// call may add more than one to the count; only a difference of zero has an exact meaning.
void __wrap__ZN5ImGui10RenderTextE6ImVec2PKcS2_b(ImVec2 p, const char* a, const char* b, bool h) {
    ++g_calls;
    __real__ZN5ImGui10RenderTextE6ImVec2PKcS2_b(p, a, b, h);
}
// The measured size must be handed back, since callers lay out their widgets with it.
ImVec2 __wrap__ZN5ImGui12CalcTextSizeEPKcS1_bf(const char* a, const char* b, bool h, float w) {
    ++g_calls;
    return __real__ZN5ImGui12CalcTextSizeEPKcS1_bf(a, b, h, w);
}
void __wrap__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(const ImVec2& p0,
                                                                            const ImVec2& p1, const char* a,
                                                                            const char* b, const ImVec2* size,
                                                                            const ImVec2& align,
                                                                            const ImRect* clip) {
    ++g_calls;
    __real__ZN5ImGui17RenderTextClippedERK6ImVec2S2_PKcS4_PS1_S2_PK6ImRect(p0, p1, a, b, size, align, clip);
}
// Counted although it draws nothing: choosing an ImGui font is already use of its font machinery.
void __wrap__ZN5ImGui8PushFontEP6ImFont(ImFont* f) {
    ++g_calls;
    __real__ZN5ImGui8PushFontEP6ImFont(f);
}
void __wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList* self, const ImFont* f,
                                                                         float size, const ImVec2& p, ImU32 c,
                                                                         const char* a, const char* b,
                                                                         float wrap, const ImVec4* clip) {
    ++g_calls;
    __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(self, f, size, p, c, a, b, wrap,
                                                                        clip);
}
// ImGui's short overload calls the long one within the same source file. --wrap redirects only
// undefined references, so that inner call may bypass the wrapper, and the short form has to be
// counted here.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList* self, const ImVec2& p, ImU32 c,
                                                     const char* a, const char* b) {
    ++g_calls;
    __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(self, p, c, a, b);
}
void __wrap__ZNK6ImFont10RenderTextEP10ImDrawListf6ImVec2jRK6ImVec4PKcS7_fb(const ImFont* self, ImDrawList* l,
                                                                            float size, ImVec2 p, ImU32 c,
                                                                            const ImVec4& clip, const char* a,
                                                                            const char* b, float wrap,
                                                                            bool cpu) {
    ++g_calls;
    __real__ZNK6ImFont10RenderTextEP10ImDrawListf6ImVec2jRK6ImVec4PKcS7_fb(self, l, size, p, c, clip, a, b,
                                                                           wrap, cpu);
}
// `rest` is an output through which ImGui reports where measuring stopped. It is passed on as it
// came, so the caller still receives the position.
ImVec2 __wrap__ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_(const ImFont* self, float size, float max, float wrap,
                                                       const char* a, const char* b, const char** rest) {
    ++g_calls;
    return __real__ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_(self, size, max, wrap, a, b, rest);
}
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char* a, const char* b) {
    ++g_calls;
    __real__ZN5ImGui15TextUnformattedEPKcS1_(a, b);
}
void __wrap__ZN5ImGui5TextVEPKcP13__va_list_tag(const char* fmt, va_list args) {
    ++g_calls;
    __real__ZN5ImGui5TextVEPKcP13__va_list_tag(fmt, args);
}
// A variadic function cannot pass its `...` on to another one, so the arguments are packed into a
// va_list and given to TextV, the function ImGui's Text itself uses. Calling the __real_ name
// instead of TextV's wrapper keeps this at one count.
void __wrap__ZN5ImGui4TextEPKcz(const char* fmt, ...) {
    ++g_calls;
    va_list args;
    va_start(args, fmt);
    __real__ZN5ImGui5TextVEPKcP13__va_list_tag(fmt, args);
    // Each va_start needs its va_end in the same function, after the last use of the list.
    va_end(args);
}
}
