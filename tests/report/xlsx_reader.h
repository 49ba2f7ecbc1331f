// Reads a written .xlsx back through wxWidgets' zip and XML classes, independently of the library
// that wrote it: sheets in order, the active one, cells with their resolved styles, column
// widths, row heights, the auto filter, tab colours and comments.
#pragma once

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct XlsxStyle {
    std::string num_format;  // the format code; "General" for id 0
    std::string fill;        // solid fill's foreground colour, "RRGGBB"; empty for none
    std::string fill_bg;     // and its background colour
    bool thin_border = false;  // thin on all four sides
    std::string vertical;    // alignment's vertical value, empty for none
    bool wrap = false;
};

struct XlsxCell {
    std::string type;   // the t attribute: "" (number), "s", "inlineStr", "b", …
    std::string value;  // the number's text, or the resolved string with its escapes read
    XlsxStyle style;
    bool has_value = false;
    double number() const { return std::stod(value); }
};

struct XlsxComment {
    std::string ref, author, text;
};

struct XlsxSheet {
    std::string name;
    std::map<std::string, XlsxCell> cells;  // by reference ("A2")
    std::map<int, double> widths;            // column (1-based) -> width
    std::map<int, double> heights;           // row (1-based) -> custom height
    std::string autofilter;
    std::string tab_color;  // "RRGGBB"
    std::vector<XlsxComment> comments;
    int last_row = 0;  // the highest row holding a cell
    bool selected = false;

    const XlsxCell* find(const std::string& ref) const {
        const auto it = cells.find(ref);
        return it == cells.end() ? nullptr : &it->second;
    }
    const XlsxCell& at(const std::string& ref) const {
        const XlsxCell* c = find(ref);
        if (!c) throw std::out_of_range("no cell " + ref + " on " + name);
        return *c;
    }
};

class Xlsx {
public:
    explicit Xlsx(const std::string& bytes) {
        wxMemoryInputStream mem(bytes.data(), bytes.size());
        wxZipInputStream zip(mem);
        if (!zip.IsOk()) throw std::runtime_error("not a zip archive");
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
            std::string content;
            char buf[65536];
            while (zip.Read(buf, sizeof buf).LastRead() > 0) content.append(buf, zip.LastRead());
            parts_[entry->GetInternalName().utf8_string()] = std::move(content);
        }
        load();
    }

    std::vector<std::string> sheet_names() const {
        std::vector<std::string> out;
        for (const XlsxSheet& s : sheets_) out.push_back(s.name);
        return out;
    }
    // Not on a temporary reader: the sheet would go with it.
    const XlsxSheet& sheet(const std::string& name) const&& = delete;
    const XlsxSheet& sheet(const std::string& name) const& {
        for (const XlsxSheet& s : sheets_)
            if (s.name == name) return s;
        throw std::out_of_range("no sheet " + name);
    }
    int active_tab() const { return active_; }
    bool has_part(const std::string& name) const { return parts_.count(name) > 0; }

private:
    static std::string attr(const wxXmlNode* n, const char* name, const char* def = "") {
        return n->GetAttribute(name, def).utf8_string();
    }
    static const wxXmlNode* child(const wxXmlNode* n, const char* name) {
        for (const wxXmlNode* c = n ? n->GetChildren() : nullptr; c; c = c->GetNext())
            if (c->GetName() == name) return c;
        return nullptr;
    }
    static std::vector<const wxXmlNode*> children(const wxXmlNode* n, const char* name) {
        std::vector<const wxXmlNode*> out;
        for (const wxXmlNode* c = n ? n->GetChildren() : nullptr; c; c = c->GetNext())
            if (c->GetName() == name) out.push_back(c);
        return out;
    }
    // A stored text as the format's readers take it: left to right, "_xHHHH_" with four
    // hexadecimal digits of either case is the character U+HHHH; anything else is itself.
    static std::string unescape(const std::string& s) {
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        std::string out;
        for (size_t i = 0; i < s.size();) {
            if (s.size() - i >= 7 && s[i] == '_' && s[i + 1] == 'x' && hex(s[i + 2]) && hex(s[i + 3]) &&
                hex(s[i + 4]) && hex(s[i + 5]) && s[i + 6] == '_') {
                out += wxString(wxUniChar(std::stoul(s.substr(i + 2, 4), nullptr, 16))).utf8_string();
                i += 7;
            } else {
                out += s[i++];
            }
        }
        return out;
    }
    // The text of every <t> below n, in order (a plain or a rich-text string).
    static std::string texts(const wxXmlNode* n) {
        std::string out;
        for (const wxXmlNode* c = n->GetChildren(); c; c = c->GetNext()) {
            if (c->GetName() == "t")
                out += unescape(c->GetNodeContent().utf8_string());
            else if (c->GetType() == wxXML_ELEMENT_NODE)
                out += texts(c);
        }
        return out;
    }
    static std::string rgb(const wxXmlNode* colour) {
        if (!colour) return {};
        std::string v = attr(colour, "rgb");
        return v.size() == 8 ? v.substr(2) : v;  // ARGB
    }

    std::unique_ptr<wxXmlDocument> doc(const std::string& part) const {
        const auto it = parts_.find(part);
        if (it == parts_.end()) throw std::runtime_error("missing part " + part);
        wxMemoryInputStream in(it->second.data(), it->second.size());
        auto d = std::make_unique<wxXmlDocument>();
        if (!d->Load(in)) throw std::runtime_error("bad XML in " + part);
        return d;
    }

    // Targets of a part's relationships, by id, as paths inside the archive.
    std::map<std::string, std::string> rels(const std::string& part) const {
        const size_t slash = part.rfind('/');
        const std::string dir = part.substr(0, slash + 1);
        const std::string rels_part = dir + "_rels/" + part.substr(slash + 1) + ".rels";
        std::map<std::string, std::string> out;
        if (!parts_.count(rels_part)) return out;
        const auto d = doc(rels_part);
        for (const wxXmlNode* r : children(d->GetRoot(), "Relationship")) {
            std::string target = attr(r, "Target");
            if (target.rfind("/", 0) == 0) {
                target = target.substr(1);
            } else {
                std::string base = dir;
                while (target.rfind("../", 0) == 0) {
                    target = target.substr(3);
                    base = base.substr(0, base.rfind('/', base.size() - 2) + 1);
                }
                target = base + target;
            }
            out[attr(r, "Id")] = target;
        }
        return out;
    }

    void load() {
        std::vector<std::string> shared;
        if (parts_.count("xl/sharedStrings.xml")) {
            const auto d = doc("xl/sharedStrings.xml");
            for (const wxXmlNode* si : children(d->GetRoot(), "si")) shared.push_back(texts(si));
        }
        const std::vector<XlsxStyle> styles = load_styles();

        const auto wb = doc("xl/workbook.xml");
        const auto wb_rels = rels("xl/workbook.xml");
        active_ = std::stoi(attr(child(child(wb->GetRoot(), "bookViews"), "workbookView"), "activeTab", "0"));
        for (const wxXmlNode* s : children(child(wb->GetRoot(), "sheets"), "sheet")) {
            XlsxSheet sheet;
            sheet.name = attr(s, "name");
            const std::string part = wb_rels.at(attr(s, "r:id"));
            load_sheet(part, sheet, shared, styles);
            sheets_.push_back(std::move(sheet));
        }
    }

    std::vector<XlsxStyle> load_styles() const {
        const auto d = doc("xl/styles.xml");
        const wxXmlNode* root = d->GetRoot();
        std::map<int, std::string> formats = {{0, "General"}, {14, "mm-dd-yy"}, {22, "m/d/yy h:mm"}};
        for (const wxXmlNode* f : children(child(root, "numFmts"), "numFmt"))
            formats[std::stoi(attr(f, "numFmtId"))] = attr(f, "formatCode");
        std::vector<std::pair<std::string, std::string>> fills;
        for (const wxXmlNode* f : children(child(root, "fills"), "fill")) {
            const wxXmlNode* p = child(f, "patternFill");
            if (p && attr(p, "patternType") == "solid")
                fills.emplace_back(rgb(child(p, "fgColor")), rgb(child(p, "bgColor")));
            else
                fills.emplace_back();
        }
        std::vector<bool> borders;
        for (const wxXmlNode* b : children(child(root, "borders"), "border")) {
            bool thin = true;
            for (const char* side : {"left", "right", "top", "bottom"}) {
                const wxXmlNode* s = child(b, side);
                thin = thin && s && attr(s, "style") == "thin";
            }
            borders.push_back(thin);
        }
        std::vector<XlsxStyle> out;
        for (const wxXmlNode* xf : children(child(root, "cellXfs"), "xf")) {
            XlsxStyle s;
            const int fmt = std::stoi(attr(xf, "numFmtId", "0"));
            s.num_format = formats.count(fmt) ? formats[fmt] : "builtin " + std::to_string(fmt);
            const size_t fill = std::stoul(attr(xf, "fillId", "0"));
            if (fill < fills.size()) std::tie(s.fill, s.fill_bg) = fills[fill];
            const size_t border = std::stoul(attr(xf, "borderId", "0"));
            s.thin_border = border < borders.size() && borders[border];
            if (const wxXmlNode* a = child(xf, "alignment")) {
                s.vertical = attr(a, "vertical");
                s.wrap = attr(a, "wrapText") == "1";
            }
            out.push_back(s);
        }
        return out;
    }

    static int row_of(const std::string& ref) {
        size_t i = 0;
        while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
        return std::stoi(ref.substr(i));
    }

    void load_sheet(const std::string& part, XlsxSheet& sheet, const std::vector<std::string>& shared,
                    const std::vector<XlsxStyle>& styles) const {
        const auto d = doc(part);
        const wxXmlNode* root = d->GetRoot();
        if (const wxXmlNode* pr = child(root, "sheetPr")) sheet.tab_color = rgb(child(pr, "tabColor"));
        if (const wxXmlNode* view = child(child(root, "sheetViews"), "sheetView"))
            sheet.selected = attr(view, "tabSelected") == "1";
        for (const wxXmlNode* c : children(child(root, "cols"), "col")) {
            const int from = std::stoi(attr(c, "min")), to = std::stoi(attr(c, "max"));
            for (int i = from; i <= to; ++i) sheet.widths[i] = std::stod(attr(c, "width"));
        }
        for (const wxXmlNode* row : children(child(root, "sheetData"), "row")) {
            const int r = std::stoi(attr(row, "r"));
            if (attr(row, "customHeight") == "1") sheet.heights[r] = std::stod(attr(row, "ht"));
            for (const wxXmlNode* c : children(row, "c")) {
                XlsxCell cell;
                cell.type = attr(c, "t");
                cell.style = styles.at(std::stoul(attr(c, "s", "0")));
                if (cell.type == "inlineStr") {
                    cell.value = texts(child(c, "is"));
                    cell.has_value = true;
                } else if (const wxXmlNode* v = child(c, "v")) {
                    cell.value = v->GetNodeContent().utf8_string();
                    if (cell.type == "s") cell.value = shared.at(std::stoul(cell.value));
                    cell.has_value = true;
                }
                const std::string ref = attr(c, "r");
                sheet.last_row = std::max(sheet.last_row, row_of(ref));
                sheet.cells[ref] = std::move(cell);
            }
        }
        if (const wxXmlNode* f = child(root, "autoFilter")) sheet.autofilter = attr(f, "ref");
        for (const auto& [id, target] : rels(part)) {
            if (target.find("comments") == std::string::npos) continue;
            const auto cd = doc(target);
            std::vector<std::string> authors;
            for (const wxXmlNode* a : children(child(cd->GetRoot(), "authors"), "author"))
                authors.push_back(a->GetNodeContent().utf8_string());
            for (const wxXmlNode* cm : children(child(cd->GetRoot(), "commentList"), "comment")) {
                XlsxComment out{attr(cm, "ref"), authors.at(std::stoul(attr(cm, "authorId", "0"))),
                                texts(child(cm, "text"))};
                sheet.comments.push_back(out);
            }
        }
    }

    std::map<std::string, std::string> parts_;
    std::vector<XlsxSheet> sheets_;
    int active_ = 0;
};
