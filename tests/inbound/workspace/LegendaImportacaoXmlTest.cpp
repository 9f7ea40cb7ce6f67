// The drawing of a row of the "Importação XML" list: the row's values → its legend.
#include "inbound/workspace/LegendaImportacaoXml.h"

#include <gtest/gtest.h>

using namespace kavro::inbound;

// Pins how the values of one XML import row choose its strike-out flag and its legend, and then
// which colour and text a legend has. The first test runs a table of rows through
// desenhoLinhaImportacaoXml; the second asks corDaLegenda and textoDaLegenda directly. Nothing is
// shared between the two, and no database or widget is needed.
TEST(LegendaImportacaoXml, RowValuesGiveTheirLegend)
{
    using L = LegendaXml;
    struct Caso {
        // The values are given by position, in the order of this list, so a field moved in
        // LinhaLegendaXml would silently shift each row of the table.
        LinhaLegendaXml linha;   // MDe, Cadastrado, XML, evento, ciência, origem, situação
        // The flag is the strike-out. It is decided by the situation before the other values
        // count: Sim/Confirmado, XML Sim, event 1 gives XmlBaixadoAutomatico when AUTORIZADA, but
        // a struck row with Nenhuma when CANCELADA.
        DesenhoLinhaXml esperado;
    } const casos[] = {
        // not authorised: struck out whatever its events, colour unchanged
        {{"Sim/Confirmado", "Não", "Sim", "1", "S", "A", "CANCELADA"}, {true, L::Nenhuma}},
        {{"Não", "Não", "Não", "", "N", "M", "GTVe"}, {true, L::Nenhuma}},
        {{"Não", "Não", "Não", "", "N", "A", "autorizada"}, {false, L::Pendente}},   // the situation in any case
        {{"Não", "Não", "Não", "", "N", "A", "AUTORIZADA"}, {false, L::Pendente}},
        {{"Sim", "Não", "Não", "2", "S", "A", "AUTORIZADA"}, {false, L::Manifestado}},
        {{"Sim", "Não", "Não", "CC", "S", "A", "AUTORIZADA"}, {false, L::Manifestado}},
        {{"Sim/Confirmado", "Não", "Não", "1", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoConfirmado}},
        {{"Sim/Confirmado", "Não", "Não", "CO", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoConfirmado}},
        {{"Sim", "Não", "Não", "3", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoDesconhecimento}},
        {{"Sim", "Não", "Não", "4", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoDesconhecimento}},
        {{"Sim", "Não", "Não", "DO", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoDesconhecimento}},
        {{"Sim", "Não", "Não", "OR", "S", "A", "AUTORIZADA"}, {false, L::ManifestadoDesconhecimento}},
        {{"Sim", "Não", "Sim", "2", "S", "A", "AUTORIZADA"}, {false, L::XmlBaixadoAutomatico}},
        {{"Sim/Confirmado", "Não", "Sim", "1", "S", "A", "AUTORIZADA"}, {false, L::XmlBaixadoAutomatico}},
        // an XML imported by hand, whatever else the row shows
        {{"Não", "Não", "Sim", "", "S", "M", "AUTORIZADA"}, {false, L::XmlBaixadoManual}},
        {{"Sim", "Não", "Não", "2", "S", "M", "AUTORIZADA"}, {false, L::XmlBaixadoManual}},
        // manifested but the awareness not registered
        {{"Sim", "Não", "Não", "X", "N", "A", "AUTORIZADA"}, {false, L::Pendente}},
        {{"Sim/Confirmado", "Não", "Sim", "1", "N", "A", "AUTORIZADA"}, {false, L::Pendente}},
        // none of the rules: black
        {{"Sim", "Não", "Não", "X", "S", "A", "AUTORIZADA"}, {false, L::Nenhuma}},
        {{"Sim", "Não", "Não", "1", "S", "A", "AUTORIZADA"}, {false, L::Nenhuma}},   // "Sim" with a confirmation
        {{"Não", "Não", "Sim", "", "N", "A", "AUTORIZADA"}, {false, L::Nenhuma}},
        {{"Não", "Não", "Não", "", "N", "", "AUTORIZADA"}, {false, L::Nenhuma}},
    };
    // Pairs of rows show which value wins. With event 2, origin A gives Manifestado, XML Sim turns
    // that into XmlBaixadoAutomatico, and origin M gives XmlBaixadoManual even without an XML.
    // Event 1 needs Sim/Confirmado; with a plain Sim it gives Nenhuma.
    for (const Caso& c : casos) {
        // The trace names the failing row by its values, since the table has no row names.
        SCOPED_TRACE((c.linha.mde + "/" + c.linha.xml + "/" + c.linha.evento + "/" + c.linha.ciencia + "/" + c.linha.origem
                      + "/" + c.linha.situacao)
                         .toStdString());
        // One comparison covers both the flag and the legend, and a mismatch does not stop the
        // remaining rows.
        EXPECT_EQ(desenhoLinhaImportacaoXml(c.linha), c.esperado);
    }
}

TEST(LegendaImportacaoXml, LegendColours)
{
    EXPECT_EQ(corDaLegenda(LegendaXml::XmlBaixadoManual), QColor(162, 48, 222));
    EXPECT_EQ(corDaLegenda(LegendaXml::Pendente), QColor(Qt::red));
    EXPECT_EQ(corDaLegenda(LegendaXml::Manifestado), QColor(255, 0, 255));
    EXPECT_EQ(corDaLegenda(LegendaXml::ManifestadoConfirmado), QColor(0, 128, 0));
    EXPECT_EQ(corDaLegenda(LegendaXml::XmlBaixadoAutomatico), QColor(Qt::blue));
    EXPECT_EQ(textoDaLegenda(LegendaXml::ManifestadoDesconhecimento),
              "Manifestado - Desconhecimento ou Operação não realizada");
}
