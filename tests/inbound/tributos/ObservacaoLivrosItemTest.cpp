// "Imprime na OBS. dos Livros" at the ICMS situation's exit, as a table: situations 000 and 020 are
// taxed (type "1"), 040 is not (type "2"), 090 has no type.
#include "inbound/tributos/ObservacaoLivrosItem.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kavro::inbound;

namespace {

using A = AcaoObservacaoLivros;

// The first six values after the name go to the decision as they stand; the last two are what it
// must answer. The name is printed with a failed check, so it has to tell the rows apart.
struct CasoObservacao {
    const char* nome;
    const char* nota;
    // For invoice "A" the box is expected enabled exactly when this is false. Invoice "F" keeps it
    // disabled even with false.
    bool habilitaCheck;
    bool mudou;
    const char* antiga;
    const char* nova;
    bool monofasica;
    bool habilitada;
    A acao;
};

const CasoObservacao kCasos[] = {
    {"unchanged, rate edit locked", "A", false, false, "040", "040", false, true, A::Nenhuma},
    {"unchanged, rate edit open", "A", true, false, "040", "040", false, false, A::Nenhuma},
    {"untaxed to taxed, enabled: checked", "A", false, true, "040", "000", false, true, A::Marca},
    {"untaxed to taxed, disabled: unchecked", "A", true, true, "040", "000", false, false, A::Desmarca},
    {"no type to taxed counts as untaxed", "A", false, true, "090", "020", false, true, A::Marca},
    {"taxed to untaxed: the click", "A", false, true, "000", "040", false, true, A::Clique},
    {"taxed to no type: the click", "A", true, true, "020", "090", false, false, A::Clique},
    {"taxed to taxed: nothing", "A", false, true, "000", "020", false, true, A::Nenhuma},
    {"untaxed to untaxed: nothing", "A", false, true, "040", "090", false, true, A::Nenhuma},
    {"no earlier situation: the click", "A", false, true, "", "000", false, true, A::Clique},
    {"no earlier situation, single-phase: the click all the same", "A", false, true, "  ", "015", true, true, A::Clique},
    {"single-phase keeps the box", "A", false, true, "040", "000", true, true, A::Nenhuma},
    {"single-phase away from taxed keeps it too", "A", false, true, "000", "040", true, true, A::Nenhuma},
    {"invoice F: disabled and nothing", "F", false, true, "040", "000", false, false, A::Nenhuma},
    {"invoice F, no earlier situation", "F", false, true, "", "000", false, false, A::Nenhuma},
};

class ObservacaoLivrosItem : public testing::TestWithParam<CasoObservacao> {};

TEST_P(ObservacaoLivrosItem, Decides)
{
    const CasoObservacao& c = GetParam();
    // The blank in " 1" is deliberate: "090" to "020" must still give Marca, so the type has to be
    // trimmed before it is compared. "090" and "015" are absent, and value() then returns an empty
    // string, which stands for no type.
    const QHash<QString, QString> tipos{{QStringLiteral("000"), QStringLiteral("1")}, {QStringLiteral("020"), QStringLiteral(" 1")},
                                        {QStringLiteral("040"), QStringLiteral("2")}};
    int consultas = 0;
    // Counts its calls, so the test can see whether the types were consulted as well as what was
    // decided.
    const auto tipo = [&](const QString& s) {
        ++consultas;
        return tipos.value(s);
    };
    const DecisaoObservacaoLivros d = decideObservacaoLivros(
        {QString::fromLatin1(c.nota), c.habilitaCheck, c.mudou, QString::fromLatin1(c.antiga), QString::fromLatin1(c.nova), c.monofasica}, tipo);
    EXPECT_EQ(d.habilitada, c.habilitada) << c.nome;
    EXPECT_EQ(d.acao, c.acao) << c.nome;
    // A change from "040" to "000" costs two look-ups, one for each situation, and the
    // single-phase rows are no exception. An earlier situation of blanks only, "  ", is empty once
    // trimmed and costs none, like invoice "F" or no change.
    const bool procura = QLatin1String(c.nota) != QLatin1String("F") && c.mudou && !QString::fromLatin1(c.antiga).trimmed().isEmpty();
    EXPECT_EQ(consultas, procura ? 2 : 0) << c.nome << ": the types are read only for a change from a situation";
}

INSTANTIATE_TEST_SUITE_P(Casos, ObservacaoLivrosItem, testing::ValuesIn(kCasos));

} // namespace
