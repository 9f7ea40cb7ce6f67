// The header's plain rules without a database: the series in the model's number format, what a model
// change does to the Transporte tab, when the key-check panel is offered, the lock steps of the
// transport tab, the modality list by layout and the fixed texts of the warnings.
#include "inbound/nota/FormatoSerie.h"
#include "inbound/nota/FreteNota.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/ModeloDocumentoNota.h"

#include <gtest/gtest.h>

using namespace kavro::inbound;

namespace {

TEST(FormatoSerieNota, DigitMasksPadTrimAndKeepWhatIsNoNumber)
{
    // In a mask 0 is a digit that must appear and 9 one that may: 5 becomes 05 under 9900, and 1
    // stays 1 under 999. The FM prefix adds nothing to the result, and a minus sign comes on top
    // of the digits. Comma and point both work as the decimal mark, so 1,6 gives 002 and 9.5 gives
    // 010. The last member tells whether a warning is expected; where it is, the typed text comes
    // back unchanged.
    const struct {
        const char* mascara;
        const char* digitada;
        const char* esperada;
        bool mensagem;
    } casos[] = {
        {"000", "1", "001", false},
        {"000", "001", "001", false},
        {"000", " 7 ", "007", false},       // the blanks of the typed text and of the mask's sign
        {"FM000", "12", "012", false},
        {"999", "1", "1", false},
        {"9900", "5", "05", false},
        {"000", "0", "000", false},
        {"999", "0", "0", false},
        {"000", "1,6", "002", false},       // a number format rounds half away from zero
        {"000", "9.5", "010", false},
        {"000", "-1", "-001", false},
        {"", "1", "1", false},              // no format: as typed
        {"000", "", "", false},
        {"000", "1A", "1A", true},          // a series with a letter stays as typed
        {"000", "A", "A", true},
        {"000", "1234", "1234", true},      // too long for the mask
        {"0G00", "1", "1", true},           // a mask the models do not use
    };
    for (const auto& c : casos) {
        const SerieFormatada s = formataSerie(QString::fromLatin1(c.mascara), QString::fromLatin1(c.digitada));
        EXPECT_EQ(s.serie, QString::fromLatin1(c.esperada)) << c.mascara << " / " << c.digitada;
        EXPECT_EQ(!s.mensagem.isEmpty(), c.mensagem) << c.mascara << " / " << c.digitada;
    }
    // The warning quotes the typed series, so the user can see which text was not formatted.
    EXPECT_TRUE(formataSerie("000", "1A").mensagem.contains("1A"));
}

TEST(ModeloDocumentoNota, AModelChangeShowsOrHidesTheTransportTabAndClearsOnlyWhenLeavingATransportModel)
{
    // Going from 57 to 55 hides the tab and clears the freight, while 55 to 01 hides it and clears
    // nothing, since the old model had no transport data. With estorno at 1 the tab shows even for
    // 55 and 01, and the data stays.
    const struct {
        const char* novo;
        const char* anterior;
        int estorno;
        bool mostra, limpa;
    } casos[] = {
        {"55", "57", 0, false, true},  {"55", "63", 0, false, true}, {"01", "55", 0, false, false},
        {"57", "55", 0, true, false},  {"67", "55", 0, true, false}, {"55", "57", 1, true, false},
        {"01", "55", 1, true, false},
    };
    for (const auto& c : casos) {
        // The new model is passed first and the previous one second, the reverse of the order in
        // the failure text.
        const TrocaModeloTransporte t = trocaModeloTransporte(c.novo, c.anterior, c.estorno);
        EXPECT_EQ(t.mostraTransporte, c.mostra) << c.anterior << " -> " << c.novo;
        EXPECT_EQ(t.limpaFrete, c.limpa) << c.anterior << " -> " << c.novo;
    }
    for (const char* m : {"06", "28", "29", "66"})
        EXPECT_TRUE(modeloEnergia(m)) << m;
    for (const char* m : {"55", "57", "01", ""})
        EXPECT_FALSE(modeloEnergia(m)) << m;
    // The first value wins unless it is zero or null, in which case the second takes its place.
    // With both at zero the result is zero, not null.
    EXPECT_EQ(valorEnergia(0, 3), QVariant(3));
    EXPECT_EQ(valorEnergia(QVariant(), 3), QVariant(3));
    EXPECT_EQ(valorEnergia(2, 3), QVariant(2));
    EXPECT_EQ(valorEnergia(0, 0), QVariant(0));
}

TEST(ModeloDocumentoNota, TheKeyCheckPanelOnlyForANewHandTypedInvoiceWithTheKeyEnabled)
{
    // The first row meets all four conditions and each other row breaks exactly one, so each
    // condition is shown to hide the panel by itself.
    const struct {
        bool ativa, chaveHabilitada;
        int auxT, importada;
        bool visivel;
    } casos[] = {
        {true, true, 0, 0, true}, {false, true, 0, 0, false}, {true, false, 0, 0, false},
        {true, true, 1, 0, false}, {true, true, 0, 1, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(painelConsultaSefazVisivel(c.ativa, c.chaveHabilitada, c.auxT, c.importada), c.visivel)
            << c.ativa << c.chaveHabilitada << c.auxT << c.importada;
}

using T = PassoPainelTransporte::Tipo;

TEST(FreteNota, TheTransportTabLocksByModelCategoryAndSituation)
{
    // A category may impose a freight type, a transport modality or both. An empty string or an
    // empty optional means that it imposes nothing for that part.
    const TransporteCategoria fixaTudo{"F", 4};
    const TransporteCategoria soFrete{"C", {}};
    const TransporteCategoria soModalidade{"", 4};
    // The inputs are, in order: tab visible, model, header in editing, category row, situation,
    // and whether something changed since the tab was shown. In the situation A is open, F closed,
    // C cancelled and R denied. When the last flag is false, the Define steps are left out, so
    // values already in the header are not written again.
    const struct {
        const char* caso;
        EntradaPainelTransporte entrada;
        std::vector<PassoPainelTransporte> passos;
    } casos[] = {
        {"hidden tab", {false, "57", true, fixaTudo, "A", true}, {}},
        {"model 55", {true, "55", true, fixaTudo, "A", true}, {{T::Destrava}}},
        {"not editing", {true, "57", false, fixaTudo, "A", true}, {}},
        {"no category row, open", {true, "57", true, std::nullopt, "A", true}, {{T::Trava}, {T::ReabreCategoria}, {T::Destrava}}},
        {"no category row, closed", {true, "63", true, std::nullopt, "F", true}, {{T::Trava}, {T::ReabreCategoria}, {T::Trava}}},
        {"both imposed, open",
         {true, "57", true, fixaTudo, "A", true},
         {{T::Trava}, {T::ReabreCategoria}, {T::TravaModalidadeFrete}, {T::DefineTipoFrete, "F"},
          {T::DefineModalidadeTransporte, 4}, {T::Destrava}}},
        {"both imposed, unchanged since the show",
         {true, "57", true, fixaTudo, "A", false},
         {{T::Trava}, {T::ReabreCategoria}, {T::TravaModalidadeFrete}, {T::Destrava}}},
        {"both imposed, cancelled",
         {true, "67", true, fixaTudo, "C", true},
         {{T::Trava}, {T::ReabreCategoria}, {T::TravaModalidadeFrete}, {T::DefineTipoFrete, "F"}, {T::DefineModalidadeTransporte, 4}}},
        {"both imposed, denied", {true, "57", true, fixaTudo, "R", false}, {{T::Trava}, {T::ReabreCategoria}, {T::TravaModalidadeFrete}}},
        {"freight type only",
         {true, "57", true, soFrete, "A", true},
         {{T::Trava}, {T::ReabreCategoria}, {T::TravaModalidadeFrete}, {T::DefineTipoFrete, "C"}, {T::LiberaModalidadeTransporte}}},
        {"modality only",
         {true, "57", true, soModalidade, "A", true},
         {{T::Trava}, {T::ReabreCategoria}, {T::LiberaModalidadeFrete}, {T::DefineModalidadeTransporte, 4}, {T::Destrava}}},
    };
    // The lists are compared with their order, which matters because a later step overrides an
    // earlier one. For an open 57 with both values imposed, everything is locked, the category
    // reopens, the freight type is locked, F and 4 are set, and the unlock comes last. With just
    // the freight type imposed, the list ends by freeing the transport modality instead.
    for (const auto& c : casos)
        EXPECT_EQ(passosPainelTransporte(c.entrada), c.passos) << c.caso;
}

TEST(FreteNota, ModalityListByLayoutAndTheDateQuestionShowsTheEntryDates)
{
    // The layout is compared as a number, from 4 upwards, so 5 and 9.1 count although they are not
    // written like 4.00.
    for (const char* v : {"4.00", "5", "9.1"})
        EXPECT_TRUE(todasModalidadesFrete(v)) << v;
    // An empty or unreadable layout falls on the side of the older ones and does not get the full
    // list.
    for (const char* v : {"3.10", "", "2.00", "x"})
        EXPECT_FALSE(todasModalidadesFrete(v)) << v;

    const NotaCarregada carregada{true, 123, QDate(2026, 3, 2)};
    // The invoice's entry date comes first in the text and the freight's second, both as day,
    // month and year. The invoice is dated the 2nd and the freight the 5th, so swapped arguments
    // would fail here.
    EXPECT_EQ(perguntaDataFrete(carregada, QDate(2026, 3, 5)),
              QString::fromUtf8("A nota entrada 123 a qual irá fazer o rateio possui data entrada 02/03/2026 diferente da nota do "
                                "frete 05/03/2026, deseja prosseguir ?"));
    // Equal dates need no question, and an empty text is how the function says so.
    EXPECT_TRUE(perguntaDataFrete(carregada, QDate(2026, 3, 2)).isEmpty());
}

TEST(LookupsCabecalhoNota, TheFiveLineWarningOfAnEntityClosingForBothKinds)
{
    // The flag is false for purchase commission and true for purchase freight. The texts differ in
    // the second and fourth lines alone; the blank before a line break is part of the expected
    // text.
    EXPECT_EQ(avisoFechamentoEntidadeNaoLocalizado(false),
              QString::fromUtf8("Código de Fechamento não Localizado!\n"
                                "Verifique se a Comissão Compra foi fechada ou \n"
                                "Se este fechamento já foi relacionado a um outra Nota Entrada ou \n"
                                "Se está setado a Data de Início do Processo de Fechamento de Comissão de Compra no Config do Sistema ou \n"
                                "Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!"));
    EXPECT_EQ(avisoFechamentoEntidadeNaoLocalizado(true),
              QString::fromUtf8("Código de Fechamento não Localizado!\n"
                                "Verifique se o Frete Compra foi fechado ou \n"
                                "Se este fechamento já foi relacionado a um outra Nota Entrada ou \n"
                                "Se está setado a Data de Início do Processo de Fechamento de Frete Compra no Config do Sistema ou \n"
                                "Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!"));
}

TEST(LookupsCabecalhoNota, DatesLockOnlyWhenTheCategoryAsksForOccurrenceReports)
{
    // With the first argument at 0 the result is an empty optional, which is not the same as
    // false: the rule has no say, so the caller gets no lock state to apply.
    EXPECT_EQ(dataBloqueadaPorBoletim(0, true, 1), std::nullopt);
    // Once the rule applies, the date is locked only when the other two arguments agree. The next
    // two lines turn one of them off each and expect an explicit false.
    EXPECT_EQ(dataBloqueadaPorBoletim(1, true, 1), std::optional<bool>(true));
    EXPECT_EQ(dataBloqueadaPorBoletim(1, false, 1), std::optional<bool>(false));
    EXPECT_EQ(dataBloqueadaPorBoletim(1, true, 0), std::optional<bool>(false));
    // True names the entry date and false the issue date. The blank at the end of the text is part
    // of the comparison.
    EXPECT_EQ(avisoDataComBoletim(true),
              QString::fromUtf8("Não é possível alterar a \"Data de Entrada\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "));
    EXPECT_EQ(avisoDataComBoletim(false),
              QString::fromUtf8("Não é possível alterar a \"Data de Emissão\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "));
}

} // namespace
