#pragma once
// The 32 named layer slots, listed in content ("Settings/Layers"), one table per session:
//   int enemy = eng::Layers::of(*world()).byName("Enemy");
#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Context;
class LoadContext;
class World;

class Layers {
public:
    explicit Layers(Context& context) : context_(context) {}
    static Layers& of(Context& context);
    static Layers& of(const World& world);
    // The layers of the session a load belongs to, or null (an error in c) when it has none.
    static Layers* of(LoadContext& c);

    int byName(std::string_view name); // -1 when no slot has that name
    std::string name(int layer);       // "" for an unnamed slot
    unsigned mask(std::initializer_list<std::string_view> names);
    // Reads the table again on next use (after the content changed).
    void reload() { table_.reset(); }

    struct Table {
        std::array<std::string, 32> names;
    };

private:
    const Table& table();

    Context& context_;
    std::shared_ptr<Table> table_;
    std::filesystem::path loadedFor_;
};

} // namespace eng
