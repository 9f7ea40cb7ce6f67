#pragma once
// The rows of the fiscal tables that a walk over an invoice's items reads for every item (tax
// situations, CFOP, the entry category, the company's settings): while a LeiturasCaminhada lives on
// this thread, each is read once per distinct key and then answered from memory. The walk owns it for
// its unit of work alone and writes none of those tables; the next walk reads them afresh, so what
// another workstation changed between two walks is seen. Without one open every read goes to the
// database, as before.
#include <QString>

#include <any>
#include <unordered_map>
#include <utility>

namespace kavro::inbound {

class LeiturasCaminhada {
public:
    LeiturasCaminhada();
    ~LeiturasCaminhada();
    LeiturasCaminhada(const LeiturasCaminhada&) = delete;
    LeiturasCaminhada& operator=(const LeiturasCaminhada&) = delete;

    // The one open on this thread (the innermost walk), or nullptr.
    static LeiturasCaminhada* aberta();

    // What `le` answers for the key: read at the key's first use in the walk, remembered after.
    template <typename T, typename Leitura>
    static T lembra(const QString& chave, Leitura&& le)
    {
        LeiturasCaminhada* m = aberta();
        if (!m)
            return std::forward<Leitura>(le)();
        if (const auto it = m->valores_.find(chave); it != m->valores_.end())
            return std::any_cast<const T&>(it->second);
        T valor = std::forward<Leitura>(le)();
        m->valores_.emplace(chave, valor);
        return valor;
    }

private:
    LeiturasCaminhada* anterior_;
    std::unordered_map<QString, std::any> valores_;
};

} // namespace kavro::inbound
