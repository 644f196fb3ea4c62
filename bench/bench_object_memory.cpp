// Bytes per object of nine properties shaped like a note: a category and
// eight texts of 10 to 40 characters.
#include <cstdio>
#include <memory>
#include <vector>
#include <wx/init.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"
#include "bench/bench_support.h"

namespace {

class NoteShaped : public bxObjectWithProperties
{
public:
    NoteShaped()
    {
        // Built once, inside the first constructor call, so whatever heap the labels take falls
        // between the two readings in main but is spread over all the objects.
        static const wxString labels[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
        m_Category.Init(this, "Generic");
        AddProperty(&m_Category);
        for (int i = 0; i < 8; ++i) {
            m_Texts[i].Init(this, labels[i], wxPG_LABEL, bxPROP_DISABLED | bxPROP_LIST_COLUMN, wxString());
            AddProperty(&m_Texts[i]);
        }
    }
    bxCategoryProperty m_Category;
    bxStringProperty m_Texts[8];
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    // The fixed seed gives each run the same 64 texts, so figures from different runs can be
    // compared.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i)
        texts.push_back(RandomWords(random, 10, 40));

    std::vector<std::unique_ptr<NoteShaped>> objects;
    // Done before the first heap reading: the pointer array stays out of the figure, and push_back
    // does not reallocate while objects are counted.
    objects.reserve(count);
    const size_t before = HeapInUse();
    for (size_t n = 0; n < count; ++n) {
        objects.push_back(std::make_unique<NoteShaped>());
        // Object 0 takes texts 0 to 7, object 1 texts 8 to 15, and object 8 starts at text 0
        // again, since 64 % 64 is 0.
        for (int i = 0; i < 8; ++i)
            objects.back()->m_Texts[i].SetTextUtf8(texts[(n * 8 + i) % texts.size()]);
    }
    const size_t after = HeapInUse();
    const double perObject = static_cast<double>(after - before) / static_cast<double>(count);
    std::printf("objects: %zu\n", count);
    std::printf("sizeof(object): %zu bytes, sizeof(string property): %zu bytes\n", sizeof(NoteShaped),
                sizeof(bxStringProperty));
    std::printf("heap per object, value texts included: %.1f bytes (target <= 1000)\n", perObject);
    return 0;
}
