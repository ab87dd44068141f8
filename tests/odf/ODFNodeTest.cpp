// The element tree and its serialiser: attributes in the order added (the first of a local name
// wins), text as one paragraph before the children, children three blanks deeper.
#include "odf/ODFNode.h"

#include <gtest/gtest.h>

#include "odf/ODFAttributes.h"
#include "odf/ODFDocument.h"

namespace norvalo {
namespace {

// The indent is the number of blanks written before the element's own tag; a test fails if Write
// reports a refused chunk.
std::string Written(const CODFElement& element, int indent = 0) {
    CODFStringOutput out;
    EXPECT_TRUE(element.Write(out, indent));
    return out.Bytes();
}

// Takes a number of chunks, then refuses every further one.
class CRefusingOutput : public CODFOutput {
public:
    explicit CRefusingOutput(int accepted) : accepted_(accepted) {}
    // Every call is counted, refused ones included. With accepted_ at 2, the first two chunks are
    // appended, the third call finds 0 and returns false, and accepted_ drops below zero from then
    // on.
    bool Write(std::string_view bytes) override {
        ++calls;
        if (accepted_-- <= 0) return false;
        written.append(bytes);
        return true;
    }
    int calls = 0;
    std::string written;

private:
    int accepted_;
};

// Cells sit three blanks deeper than the row, and a cell's paragraph sits one blank deeper than
// the cell. The two leading blanks become one text:s with a count of 2, and each single blank
// between words becomes a bare text:s.
TEST(ODFNodeTest, RowWithTwoCellsIsWrittenAsSixLines) {
    CODFRow row(nullptr, L"defRow", 0);
    row.AddCell();
    row.AddCell(L"tablecell")->SetValue(L"  1. Team A");
    EXPECT_EQ(Written(row),
              "<table:table-row table:style-name=\"defRow\">\n"
              "   <table:table-cell office:value-type=\"string\" />\n"
              "   <table:table-cell table:style-name=\"tablecell\" office:value-type=\"string\">\n"
              "    <text:p><text:s text:c=\"2\"/>1.<text:s/>Team<text:s/>A</text:p>\n"
              "   </table:table-cell>\n"
              "</table:table-row>\n");
}

TEST(ODFNodeTest, ElementShapes) {
    struct Case {
        const char* what;
        std::wstring text;
        int children;
        int indent;
        std::string expected;
    };
    const Case cases[] = {
        {"bare element closes itself on one line", L"", 0, 0, "<table:x />\n"},
        {"indentation is blanks", L"", 0, 2, "  <table:x />\n"},
        {"text without children takes three lines", L"Tulokset", 0, 0,
         "<table:x>\n <text:p>Tulokset</text:p>\n</table:x>\n"},
        {"text comes before the children", L"a", 1, 0,
         "<table:x>\n <text:p>a</text:p>\n   <table:child />\n</table:x>\n"},
        {"children without text", L"", 2, 1, " <table:x>\n    <table:child />\n    <table:child />\n </table:x>\n"},
        {"three blanks are one space mark", L"   ", 0, 0,
         "<table:x>\n <text:p><text:s text:c=\"3\"/></text:p>\n</table:x>\n"},
        {"markup in the text is escaped", L"<b>&", 0, 0, "<table:x>\n <text:p>&lt;b&gt;&amp;</text:p>\n</table:x>\n"},
    };
    // Each case builds table:x with the given text, that many table:child children, and the given
    // starting indent.
    for (const Case& c : cases) {
        CODFElement element(L"x", L"table");
        element.SetValue(c.text);
        for (int i = 0; i < c.children; ++i) element.NewChild<CODFElement>(L"child", L"table");
        EXPECT_EQ(Written(element, c.indent), c.expected) << c.what;
    }
}

TEST(ODFNodeTest, QualifiedNamesAndAttributeText) {
    CODFElement element(L"table", L"table");
    EXPECT_EQ(element.GetQualifiedName(), L"table:table");
    // An empty prefix gives the bare local name with no colon.
    EXPECT_EQ(CODFElement(L"root", L"").GetQualifiedName(), L"root");
    const CODFAttribute* attribute = element.NewAttribute<CODFAttribute>(L"name", L"table", L"Tulokset");
    EXPECT_EQ(attribute->GetText(), L"table:name=\"Tulokset\"");
    EXPECT_EQ(attribute->GetParent(), &element);
    // The attribute's text is its prefixed name with the quoted value; the element's own text
    // stays empty because no value was set.
    EXPECT_EQ(element.GetText(), L"");
}

TEST(ODFNodeTest, AttributeValuesAreEscapedAndAnEmptyValueKeepsItsQuotes) {
    CODFElement element(L"table", L"table");
    element.NewAttribute<CODFAttribute>(L"name", L"table", L"\"A&B\" <x>\t");
    element.NewAttribute<CODFAttribute>(L"style-name", L"table", L"");
    // The tab is written as a numeric character reference, because an XML parser would read a raw
    // tab in an attribute value back as a space.
    EXPECT_EQ(Written(element), "<table:table table:name=\"&quot;A&amp;B&quot; &lt;x&gt;&#9;\" table:style-name=\"\" />\n");
}

TEST(ODFNodeTest, TheFirstAttributeOfALocalNameWins) {
    CODFElement element(L"cell", L"table");
    CODFAttribute* first = element.NewAttribute<CODFAttribute>(L"style-name", L"table", L"a");
    ASSERT_NE(first, nullptr);
    const std::string before = Written(element);

    // The local name, compared without regard to case, is the only key: neither case nor prefix
    // makes a second attribute. Each refusal returns null and leaves the output byte for byte the
    // same.
    EXPECT_EQ(element.NewAttribute<CODFAttribute>(L"STYLE-Name", L"table", L"b"), nullptr) << "differs in case only";
    EXPECT_EQ(element.NewAttribute<CODFAttribute>(L"style-name", L"style", L"c"), nullptr) << "differs in prefix only";
    EXPECT_EQ(element.AddAttribute(first), nullptr) << "the same attribute again";
    EXPECT_EQ(Written(element), before);
    // FindAttribute also ignores case when it looks up the local name.
    EXPECT_EQ(element.FindAttribute(L"Style-Name"), first);
}

TEST(ODFNodeTest, RemovedAttributeFreesItsNameForANewOne) {
    CODFElement element(L"cell", L"table");
    CODFAttribute* attribute = element.NewAttribute<CODFAttribute>(L"style-name", L"table", L"a");
    element.NewAttribute<CODFAttribute>(L"value-type", L"office", L"string");
    EXPECT_TRUE(element.RemoveAttribute(attribute));
    CODFAttribute other(nullptr, L"style-name", L"table", L"x");
    // Removing an attribute that belongs to no element returns false and changes nothing.
    EXPECT_FALSE(element.RemoveAttribute(&other)) << "not one of the element's";
    ASSERT_NE(element.NewAttribute<CODFAttribute>(L"style-name", L"table", L"b"), nullptr);
    // The new attribute goes to the end of the list, so it now follows value-type.
    EXPECT_EQ(Written(element), "<table:cell office:value-type=\"string\" table:style-name=\"b\" />\n");
}

TEST(ODFNodeTest, TheSameChildTwiceIsKeptOnce) {
    CODFElement element(L"row", L"table");
    auto* child = element.NewChild<CODFElement>(L"cell", L"table");
    // AddChild on a pointer that is already among the children returns false and does not list it
    // twice.
    EXPECT_FALSE(element.AddChild(child));
    EXPECT_EQ(element.Children().size(), 1u);
    EXPECT_EQ(Written(element), "<table:row>\n   <table:cell />\n</table:row>\n");
}

TEST(ODFNodeTest, ValueTypeAlwaysReadsString) {
    CODFElement element(L"cell", L"table");
    // Made without arguments, this attribute writes office:value-type with the value string.
    element.NewAttribute<CODFValueTypeAttribute>();
    EXPECT_EQ(Written(element), "<table:cell office:value-type=\"string\" />\n");
}

TEST(ODFNodeTest, WritingStopsAtTheFirstRefusedChunk) {
    CODFElement element(L"table", L"table");
    element.SetValue(L"x");
    for (int i = 0; i < 3; ++i) element.NewChild<CODFElement>(L"row", L"table");
    const std::string whole = Written(element);
    // The whole element goes out in exactly five chunks: four accepted chunks still end in
    // failure, and five succeed.
    for (int accepted = 0; accepted < 5; ++accepted) {
        CRefusingOutput out(accepted);
        EXPECT_FALSE(element.Write(out, 0)) << accepted;
        // The refused call is always the last one, so a failed chunk stops the rest of the tree
        // from being written.
        EXPECT_EQ(out.calls, accepted + 1) << "nothing is written after a refusal";
        // Whatever was accepted before the refusal is a prefix of the full output.
        EXPECT_TRUE(whole.starts_with(out.written));
    }
    CRefusingOutput enough(5);
    EXPECT_TRUE(element.Write(enough, 0));
    EXPECT_EQ(enough.written, whole);
}

// Names are shared between nodes; a name built in a buffer that is later reused for another name
// still keeps its own text.
TEST(ODFNodeTest, NamesKeepTheirTextWhateverBufferTheyCameFrom) {
    std::wstring buffer = L"alpha";
    CODFElement first(buffer, L"table");
    // The replace reuses the buffer's storage, so the first element would read omega if it had
    // kept only a view into the buffer.
    buffer.replace(0, 5, L"omega");  // the same storage, another name
    CODFElement second(buffer, L"table");
    EXPECT_EQ(first.GetQualifiedName(), L"table:alpha");
    EXPECT_EQ(second.GetQualifiedName(), L"table:omega");
    // GetKey gives the local name in lower case, without the prefix.
    EXPECT_EQ(CODFElement(L"Alpha", L"").GetKey(), L"alpha");
}

// A document's nodes live in its arena; nodes made elsewhere and handed to it live on the heap.
// Either way every node is destroyed with the document, and removing one midway is safe.
TEST(ODFNodeTest, DocumentDestroysEveryNodeWhereverItCameFrom) {
    // A local struct cannot capture a local variable, so the live count is a static that each
    // Counted raises when built and lowers when destroyed.
    static int alive = 0;
    struct Counted : CODFElement {
        explicit Counted(CODFElement* parent) : CODFElement(parent, L"counted", L"table") { ++alive; }
        ~Counted() override { --alive; }
    };
    {
        CODFDocumentContent content;
        CODFElement* body = content.GetSpreadSheet();
        // A thousand parents with one child each make 2000 counted nodes.
        for (int i = 0; i < 1000; ++i) body->NewChild<Counted>()->NewChild<Counted>()->SetValue(std::wstring(50, L'x'));
        auto* adopted = new Counted(nullptr);
        adopted->NewChild<Counted>();
        // The adopted heap node and its child bring the count to 2002. The attribute added and
        // removed just after is not a Counted, so it leaves the count unchanged.
        EXPECT_TRUE(body->AddChild(adopted));
        CODFAttribute* removed = body->NewAttribute<CODFAttribute>(L"removed", L"table", std::wstring(100, L'y'));
        EXPECT_TRUE(body->RemoveAttribute(removed));
        EXPECT_EQ(alive, 2002);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ODFNodeTest, PointerListDeletesOnlyWhatItOwns) {
    struct Counted {
        explicit Counted(int& deaths) : deaths(deaths) {}
        ~Counted() { ++deaths; }
        int& deaths;
    };
    int deaths = 0;
    Counted kept(deaths);
    {
        // Passing false makes a list that never deletes its entries; a default-constructed list
        // owns what it holds.
        CPointerList<Counted> borrowed(false);
        borrowed.Append(&kept);
        CPointerList<Counted> owned;
        owned.Append(new Counted(deaths));
        owned.Append(new Counted(deaths));
        // Remove on an owning list deletes the removed entry at once, so deaths is already 1.
        EXPECT_TRUE(owned.Remove(owned[0]));
        EXPECT_EQ(deaths, 1);
    }
    // The second owned entry dies when the list goes out of scope. The borrowed entry is still
    // alive at this point, so the count is 2 and not 3.
    EXPECT_EQ(deaths, 2);
}

}  // namespace
}  // namespace norvalo
