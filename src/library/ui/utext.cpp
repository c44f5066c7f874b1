// Texts: owned copies of bounded length, line layout with word wrap, scrolling, drawing.
#include <algorithm>
#include <cstring>

#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/ui/ui.h"

namespace {

// A copy of at most UI_TEXT_MAX - 1 characters of a and then b.
char* bounded_copy(const char* a, const char* b) {
    // The first text has first claim on the space: if it fills UI_TEXT_MAX - 1 characters, nothing
    // of the second is taken. Null counts as empty.
    size_t la = a ? strnlen(a, UI_TEXT_MAX - 1) : 0;
    size_t lb = b ? strnlen(b, UI_TEXT_MAX - 1 - la) : 0;
    auto* t = static_cast<char*>(MEM_ALLOC(la + lb + 1));
    if (la) memcpy(t, a, la);
    if (lb) memcpy(t + la, b, lb);
    t[la + lb] = 0;
    return t;
}

// Takes ownership of t, which must not point into the old text, as that is freed first. Clearing
// UIF_LAID_OUT makes the next ui_text_layout rebuild line_starts, which still describes the old
// text until then.
void replace_text(ui_object* o, char* t) {
    MEM_FREE(o->text);
    o->text = t;
    o->flags &= ~UIF_LAID_OUT;
    ui_refresh(o);
}

int32_t char_width(char c) {
    // The cast keeps characters above 127 from turning negative where char is signed.
    return font_char_width(static_cast<uint8_t>(c));
}

// Lines of the text: calls line(start) for each; returns the count.
template <class Fn>
int32_t each_line(const ui_object* o, Fn line) {
    // Measures with the font selected at the moment, so the caller selects the object's own font
    // first.
    const char* t = o->text;
    if (!t || !*t) return 0;
    int32_t n = 0;
    // The 3 pixels are the left margin that ui_text_draw adds under the same flag; the two have to
    // agree.
    int32_t limit = o->x2 - o->x1 - ((o->flags & UIF_OPTION17) ? 3 : 0);
    bool wrap = (o->flags & UIF_WRAP) != 0;
    int32_t i = 0;
    while (t[i]) {
        line(i);
        n++;
        int32_t width = 0, last_space = -1, j = i;
        for (; t[j] && t[j] != '\n'; j++) {
            // Requiring j > i puts at least one character on a line, so the loop advances even
            // when the limit is narrower than a character.
            if (wrap && j > i && width + char_width(t[j]) > limit) break;
            width += char_width(t[j]);
            if (t[j] == ' ') last_space = j;
        }
        if (!t[j]) break;
        if (t[j] == '\n') {
            i = j + 1;
            // A newline at the very end opens no further line: "a\n" has one line, while "a\n\nb"
            // has three.
            if (!t[i]) break;
            continue;
        }
        // Wrapped: after the last space of the line, or inside a word longer than the line.
        i = last_space >= 0 ? last_space + 1 : j;
    }
    return n;
}

int32_t line_width(const char* p) {
    int32_t w = 0;
    for (; p && *p && *p != '\n'; p++) w += char_width(*p);
    return w;
}

// Needs a current layout and n below line_count. The last line runs to the end of the text, and
// newlines at the end of a line are left out.
int32_t line_length(const ui_object* o, int32_t n) {
    int32_t start = o->line_starts[n];
    int32_t end =
        n + 1 < o->line_count ? o->line_starts[n + 1] : static_cast<int32_t>(strlen(o->text));
    int32_t len = end - start;
    while (len > 0 && (o->text[start + len - 1] == '\n')) len--;
    return len;
}

}  // namespace

void ui_set_text(ui_object* o, const char* text) {
    if (!o) return;
    if (!text || !*text) {
        if (o->text) replace_text(o, nullptr);
        return;
    }
    // Compares in the shortened form that would be stored, so an over-long text set twice counts
    // as unchanged and keeps its layout.
    if (o->text && strncmp(o->text, text, UI_TEXT_MAX - 1) == 0 &&
        strlen(o->text) == strnlen(text, UI_TEXT_MAX - 1))
        return;
    replace_text(o, bounded_copy(text, nullptr));
}

void ui_append_text(ui_object* o, const char* text) {
    if (!o || !text || !*text) return;
    // The joined copy is finished before replace_text frees the old text it was read from.
    replace_text(o, bounded_copy(o->text, text));
}

void ui_set_text_file(ui_object* o, const char* file_name) {
    int32_t size = 0;
    auto* data = static_cast<char*>(load_variable_file(file_name, &size, __FILE__, __LINE__));
    if (!data) return;
    int32_t n = 0;
    // Drops carriage returns in place; n cannot overtake i, so no unread byte is overwritten.
    for (int32_t i = 0; i < size; i++)
        if (data[i] != '\r') data[n++] = data[i];
    data[n] = 0;
    ui_set_text(o, data);
    MEM_FREE(data);
}

void ui_set_text_file_index(ui_object* o, const char* file_name, const char* key) {
    char* t = ui_text_file_entry(file_name, key);
    // If no entry comes back, the null passed on removes the object's text.
    ui_set_text(o, t);
    MEM_FREE(t);
}

void ui_text_layout(ui_object* o) {
    if (!o || (o->flags & UIF_LAID_OUT)) return;
    font_select(o->text_font);
    MEM_FREE(o->line_starts);
    o->line_starts = nullptr;
    // A first pass just counts, so that the table can be allocated in its exact size before the
    // second pass fills it.
    o->line_count = each_line(o, [](int32_t) {});
    if (o->line_count > 0) {
        o->line_starts =
            static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(o->line_count)));
        int32_t k = 0;
        each_line(o, [&](int32_t start) {
            if (k < o->line_count) o->line_starts[k++] = start;
        });
    }
    // The scroll position survives a new layout as long as that line still exists; otherwise the
    // view returns to the top.
    if (o->first_line < 1 || o->first_line >= o->line_count) o->first_line = 0;
    o->flags |= UIF_LAID_OUT;
}

void ui_text_scroll_to(ui_object* o, int32_t offset) {
    ui_text_layout(o);
    for (int32_t n = 0; n < o->line_count; n++)
        if (o->line_starts[n] >= offset) {
            if (o->first_line != n) {
                o->first_line = n;
                ui_refresh(o);
            }
            return;
        }
}

// The pointer leads into the object's own text: it does not end at the line's end and is valid
// until the text is replaced.
const char* ui_text_line(ui_object* o, int32_t n) {
    ui_text_layout(o);
    if (!o->text || n < 0 || n >= o->line_count) return nullptr;
    return o->text + o->line_starts[n];
}

// Character 8 deletes the last character; otherwise printable ASCII is appended. max includes the
// terminator, so 10 allows 9 characters. Returns 1 if the text changed.
int ui_text_type_char(ui_object* o, int32_t ch, int32_t max) {
    if (!o) return 0;
    max = std::min(max, int32_t{UI_TEXT_MAX});
    size_t len = o->text ? strlen(o->text) : 0;
    char buffer[UI_TEXT_MAX];
    if (len) memcpy(buffer, o->text, len);
    if (ch == 8) {
        if (!len) return 0;
        buffer[len - 1] = 0;
    } else {
        if (ch < 32 || ch > 126 || static_cast<int32_t>(len) + 1 >= max) return 0;
        buffer[len] = static_cast<char>(ch);
        buffer[len + 1] = 0;
    }
    // An emptied text is stored as null, as ui_set_text does.
    if (buffer[0])
        replace_text(o, bounded_copy(buffer, nullptr));
    else
        replace_text(o, nullptr);
    return 1;
}

void ui_text_draw(ui_object* o) {
    ui_text_layout(o);
    if (!o->text) return;
    // Selected again because ui_text_layout returns before selecting a font when the layout is
    // current.
    font_select(o->text_font);
    int32_t h = font_height();
    int32_t margin = (o->flags & UIF_OPTION17) ? 3 : 0;
    auto colour = static_cast<uint8_t>(o->colours2 & 0xff);
    char line[UI_TEXT_MAX];
    int32_t y = o->y1;
    for (int32_t n = o->first_line; n < o->line_count && y <= o->y2; n++, y += h) {
        int32_t len = line_length(o, n);
        memcpy(line, o->text + o->line_starts[n], static_cast<size_t>(len));
        line[len] = 0;
        int32_t x = o->x1 + margin;
        if (o->flags & UIF_OPTION4) {
            // With a selection bitmap several lines can be marked; without one, selected is the
            // number of the single marked line.
            bool marked = o->selection ? ui_line_selected(o, n) != 0 : n == o->selected;
            if (marked)
                gfx_fill_rect_clipped(x, y, x + line_width(line) - 1, y + h - 1, 0xf8f8f8f8u);
        }
        // A shadow in colour 0, one pixel right and down, drawn first so that the text itself lies
        // on top.
        if (o->text_option) {
            text_cursor = {x + 1, y + 1, 0};
            font_draw_string(line);
        }
        text_cursor = {x, y, colour};
        font_draw_string(line);
    }
}

void ui_text_autosize(ui_object* o) {
    ui_text_layout(o);
    font_select(o->text_font);
    int32_t w = 0;
    for (int32_t n = 0; n < o->line_count; n++)
        w = std::max(w, line_width(o->text + o->line_starts[n]));
    ui_object_resize(o, w, o->line_count * font_height());
}
