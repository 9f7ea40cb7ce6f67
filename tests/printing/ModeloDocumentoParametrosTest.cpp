// Where the parameter controls of a model go: each type, a type the form does not know, the list's
// memo, the search buttons and descriptions (none for a date) and the form's height under the screen.
#include "printing/ModeloDocumentoParametros.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kavro::printing {
namespace {

// Lays out hand-made parameter lists with dispoeParametros and compares positions, texts and
// heights with fixed numbers, without opening a form. parametro fills one entry, taking its kind
// from the type text, and descreve turns a layout into lines, so that a whole layout is compared
// at once. A row adds 25 and a list 28 more; the form's height stays at least 70 under the
// screen's, while the group box grows on.
ParametroModelo parametro(const QString& nome, const QString& tipo, int ordem, int tamanho = 80, bool pesquisa = false,
                          const QString& padrao = {})
{
    ParametroModelo p;
    p.nome = nome;
    p.label = nome.toLower();
    p.tipoTexto = tipo;
    p.tipo = tipoParametro(tipo);
    p.ordem = ordem;
    p.tamanho = tamanho;
    p.pesquisaDescricao = pesquisa;
    // An empty default becomes a null QVariant rather than an empty string.
    p.valorDefault = padrao.isEmpty() ? QVariant() : QVariant(padrao);
    return p;
}

// "name kind x,y,w,h" for each control, in order.
QStringList descreve(const DisposicaoParametros& d)
{
    // Indexed by the enumerator's number, so the words have to stand in the order of TipoControle.
    static const char* const tipos[] = {"label", "edit", "date", "memo", "button", "description"};
    QStringList out;
    for (const ControleParametro& c : d.controles) {
        QString linha = QStringLiteral("%1 %2 %3,%4").arg(c.nome, QLatin1String(tipos[int(c.tipo)])).arg(c.geometria.x()).arg(c.geometria.y());
        if (c.tipo != TipoControle::Rotulo && c.tipo != TipoControle::RotuloDescricao)
            linha += QStringLiteral(" w%1 tag%2").arg(c.geometria.width()).arg(c.tag);
        if (!c.texto.isEmpty())
            linha += QStringLiteral(" \"%1\"").arg(c.texto);
        out << linha;
    }
    return out;
}

TEST(ParametrosModelo, TypesAreComparedInUpperCase)
{
    // Case is ignored for the accented letter too, and blanks around the text are dropped, but the
    // accent counts: "Numerico" without it falls to Outro.
    const struct {
        const char* tipo;
        TipoParametro esperado;
    } casos[] = {{"Caracter", TipoParametro::Caracter}, {"CARACTER", TipoParametro::Caracter},
                 {"Numérico", TipoParametro::Numerico}, {"NUMÉRICO", TipoParametro::Numerico},
                 {"numérico", TipoParametro::Numerico}, {"Numerico", TipoParametro::Outro},
                 {"Data", TipoParametro::Data},         {" Lista de Valores ", TipoParametro::Lista},
                 {"Hora", TipoParametro::Outro},        {"", TipoParametro::Outro}};
    for (const auto& c : casos)
        EXPECT_EQ(tipoParametro(QString::fromUtf8(c.tipo)), c.esperado) << c.tipo;
}

TEST(ParametrosModelo, EachTypeGetsItsControlAndTheSearchesTheirButtonsAndDescriptions)
{
    // CARGAS with order 21 stays ahead of HORA with 5: the rows follow the vector's sequence, and
    // the order number goes into the tag.
    const std::vector<ParametroModelo> parametros{
        parametro("EMPRESA", "Numérico", 1, 60, true, "4"),
        parametro("NOME", "Caracter", 2, 200, false, "JOAO"),
        parametro("DATA", "Data", 3, 90, true),
        parametro("CARGAS", "Lista de Valores", 21, 120, true),
        parametro("HORA", "Hora", 5, 50, true),
    };
    const DisposicaoParametros d = dispoeParametros(parametros, 2000);
    // In EMPRESA's row the button starts 2 after the edit, 104 + 60 + 2 = 166, and the description
    // 2 after the button, 166 + 23 + 2 = 191. The list takes two rows of 25, so HORA's label drops
    // from 103 to 153. HORA, of an unknown type, gets its label and nothing else, though it asks
    // for a search.
    EXPECT_EQ(descreve(d), (QStringList{
                               "lblEMPRESA label 2,28 \"empresa\"",
                               "EMPRESA edit 104,25 w60 tag1 \"4\"",
                               "psqEMPRESA button 166,25 w23 tag1",
                               "lblPsqEMPRESA description 191,28",
                               "lblNOME label 2,53 \"nome\"",
                               "NOME edit 104,50 w200 tag2 \"JOAO\"",
                               "lblDATA label 2,78 \"data\"",
                               "DATA date 104,75 w90 tag3",
                               "lblCARGAS label 2,103 \"cargas\"",
                               "CARGAS memo 104,100 w120 tag21",
                               "psqCARGAS button 226,125 w23 tag21",
                               "lblHORA label 2,153 \"hora\"",
                           }));
    const auto memo = std::find_if(d.controles.begin(), d.controles.end(), [](const ControleParametro& c) { return c.nome == "CARGAS"; });
    // The text lines leave the height out, so the memo's is checked on its own.
    EXPECT_EQ(memo->geometria.height(), 50);
    // five steps of 25 and the list's 28
    EXPECT_EQ(d.alturaGrupo, 25 + 5 * 25 + 28);
    EXPECT_EQ(d.alturaForm, 145 + 5 * 25 + 28);
}

TEST(ParametrosModelo, TheFormStopsGrowingAtTheScreenWhileTheGroupBoxTakesEveryParameter)
{
    // Four parameters want 145 + 100 = 245. A screen of 315 leaves exactly that; 314 leaves 244,
    // so the last step is dropped whole and 220 remains. On a screen of 600 the limit is 530:
    // fifteen steps reach 520 and a sixteenth would reach 545.
    const struct {
        const char* caso;
        int parametros;
        int tela;
        int alturaForm;
    } casos[] = {
        {"room for all", 4, 1000, 145 + 100},
        {"exactly at the limit", 4, 145 + 100 + 70, 145 + 100},
        {"one step short", 4, 145 + 100 + 69, 145 + 75},
        {"small screen", 30, 600, 520},
    };
    for (const auto& c : casos) {
        std::vector<ParametroModelo> ps;
        for (int i = 0; i < c.parametros; ++i)
            ps.push_back(parametro(QStringLiteral("P%1").arg(i), "Caracter", i));
        const DisposicaoParametros d = dispoeParametros(ps, c.tela);
        EXPECT_EQ(d.alturaForm, c.alturaForm) << c.caso;
        EXPECT_LE(d.alturaForm, c.tela - 70) << c.caso;
        EXPECT_EQ(d.alturaGrupo, 25 + 25 * c.parametros) << c.caso;
        EXPECT_EQ(d.controles.back().geometria.y(), 25 * c.parametros) << c.caso << ": the last control still has its place";
    }
}

TEST(ParametrosModelo, ABigListStepOnTheScreenLimitIsLeftOutWhileASmallerOneStillFits)
{
    // the form at 145 + 25 = 170 after the list's own step; the list's 28 more reach 198
    std::vector<ParametroModelo> ps{parametro("LISTA", "Lista de Valores", 1)};
    // A screen of 267 leaves 197, one short of 198, so the 28 is dropped whole, not cut to 27. At
    // 268 the height equals the limit and is accepted.
    EXPECT_EQ(dispoeParametros(ps, 170 + 70 + 27).alturaForm, 170);
    EXPECT_EQ(dispoeParametros(ps, 170 + 70 + 28).alturaForm, 198);
}

} // namespace
} // namespace kavro::printing
