// The bank pages of the modality form as a model: which tab, inner page, panels, captions and items
// each bank shows per release form, what the row gets, and the calls made to the other units.
#include "payables/AbasBancoModalidade.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

// GoogleTest finds PrintTo through the namespace of the argument's type, so the overloads have to
// sit in Qt's, which these macros open when Qt was built with one and otherwise leave as the
// global one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Items are joined without quotes, so a failed comparison reads [TabSheet_terceiro, TabDDA], and
// an empty list reads [].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace kavro::test {
namespace {

using namespace kavro::payables;

// The row, the title and the company as maps; the other units' operations only leave their trace.
class LinhaFalsa : public LinhaAbasBanco {
public:
    // Edicao stands for a stored row. Tests that expect defaults to be written have to switch to
    // Insercao.
    EstadoLinhaAba estadoLinha = EstadoLinhaAba::Edicao;
    // Keyed by column name. linha is both the input of the model and the place its writes land,
    // while titulo and fornecedor are only filled by the tests and read back.
    std::map<QString, QVariant> linha, titulo, fornecedor;
    // Left unset, the lookup of the company finds nothing, and a test that wants payer data has to
    // fill it.
    std::optional<Empresa> empresa;
    std::map<QString, int> grupos;
    QStringList esvaziadas;
    // Counts lookups, found or not, so that a test can require that the company is opened just
    // once.
    int empresasAbertas = 0;

    EstadoLinhaAba estado() const override { return estadoLinha; }
    // A column nobody wrote reads as an invalid QVariant, which is null. That differs from a
    // column holding an empty string, and several checks below depend on the difference.
    QVariant campo(const QString& c) const override
    {
        const auto i = linha.find(c);
        return i == linha.end() ? QVariant() : i->second;
    }
    // The write is visible to the next campo() call, so a value written early in a run can be
    // read, replaced or emptied by a later step of the same run.
    void grava(const QString& c, const QVariant& v) override { linha[c] = v; }
    QVariant campoTitulo(const QString& c) const override
    {
        const auto i = titulo.find(c);
        return i == titulo.end() ? QVariant() : i->second;
    }
    // The company code passed in is ignored: whichever code the model asks for, it gets the one
    // company the test prepared.
    std::optional<Empresa> empresaLocal(const QVariant&) override
    {
        ++empresasAbertas;
        return empresa;
    }
    QVariant campoFornecedor(const QString& c) override
    {
        const auto i = fornecedor.find(c);
        return i == fornecedor.end() ? QVariant() : i->second;
    }
    // A group the test did not set answers 0, the first item. Setting 1 selects the second.
    int itemEscolhido(const QString& g) const override
    {
        const auto i = grupos.find(g);
        return i == grupos.end() ? 0 : i->second;
    }
    // Only the name is recorded. The row's own columns stay as they are, so emptying an entry here
    // does not change what campo() returns.
    void esvaziaEntrada(const QString& c) override { esvaziadas << c; }

    // Absent, null and empty columns all come out as an empty string. Where a test must tell them
    // apart it calls campo() and isNull() instead.
    QString texto(const char* c) const { return campo(QLatin1String(c)).toString(); }
};

// Builds the smallest row the model can work on: bank, release form and row state. The row is
// returned by value, so each caller may add columns before handing it to the model.
LinhaFalsa linhaDe(const char* banco, const char* modalidade, EstadoLinhaAba estado = EstadoLinhaAba::Edicao)
{
    LinhaFalsa l;
    l.estadoLinha = estado;
    l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = QString::fromLatin1(banco);
    l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QString::fromLatin1(modalidade);
    // Code 0 means the title has no favoured party of its own, so the supplier's data serves as
    // the default. The favoured-party case below replaces it with 7.
    l.titulo[QStringLiteral("CODIGO_FAVORECIDO")] = 0;
    return l;
}

// The result follows the order of bancosAbas(), not the order in which tabs were shown. A tab
// missing from that table would go unnoticed here.
QStringList tabsVisiveis(const ModeloAbasBanco& m)
{
    QStringList r;
    for (const BancoAba& b : bancosAbas())
        if (m.visivel(QLatin1String(b.aba)))
            r << QLatin1String(b.aba);
    return r;
}

// Lists the visible inner pages under one bank tab, in the table's order, so expected lists have
// to be written in that order too. Whether the bank tab itself is visible plays no part.
QStringList paginasVisiveis(const ModeloAbasBanco& m, const char* aba)
{
    QStringList r;
    for (const BancoAba& b : bancosAbas())
        if (qstrcmp(b.aba, aba) == 0)
            for (const char* p : b.paginasInternas)
                if (m.visivel(QLatin1String(p)))
                    r << QLatin1String(p);
    return r;
}

// A control the model does not know and a page control with no page chosen both give an empty
// string, so a wrong name ends as a failed comparison and not as a null dereference.
QString ativa(const ModeloAbasBanco& m, const char* paginas)
{
    const EstadoControleAba* c = m.procura(QLatin1String(paginas));
    return c && c->paginaAtiva ? *c->paginaAtiva : QString();
}

// Like ativa(), it turns an unknown control or an unset caption into an empty string. An expected
// empty caption would therefore prove nothing.
QString legenda(const ModeloAbasBanco& m, const char* nome)
{
    const EstadoControleAba* c = m.procura(QLatin1String(nome));
    return c && c->legenda ? *c->legenda : QString();
}

// Bank 237 is the one whose tab depends on the layout: "CNAB 240" gives TabBradescoCNAB240, while
// "PAGFOR" and an empty layout both give TabBradesco. An empty or unknown bank code such as 999
// shows no tab.
TEST(AbasBanco, BankTabFollowsTheBankAndBradescosLayout)
{
    struct Caso {
        const char* banco;
        const char* leiaute;
        QStringList tabs;
    } casos[] = {
        {"237", "CNAB 240", {"TabBradescoCNAB240"}},
        {"237", "PAGFOR", {"TabBradesco"}},
        {"237", "", {"TabBradesco"}},
        {"341", "", {"TabItau"}},
        {"41", "", {"tabBanrisul"}},
        {"", "", {}},
        {"999", "", {}},
    };
    // Each case gets a fresh model, because a model keeps its state between calls and a tab left
    // over from the previous bank would blur the result.
    for (const Caso& c : casos) {
        ModeloAbasBanco m;
        LinhaFalsa l = linhaDe(c.banco, "01");
        m.mostraTabBanco(l, QLatin1String(c.leiaute));
        EXPECT_EQ(tabsVisiveis(m), c.tabs) << c.banco << " " << c.leiaute;
    }
    // no open row: no tab at all, and the list-driven banks reopen their lists first
    ModeloAbasBanco m;
    // Bank 341 shows TabItau when its row is open, as the table above checks, so the empty result
    // here can only come from the closed state.
    LinhaFalsa fechada = linhaDe("341", "01");
    fechada.estadoLinha = EstadoLinhaAba::Fechada;
    m.mostraTabBanco(fechada, {});
    EXPECT_TRUE(tabsVisiveis(m).isEmpty());
    LinhaFalsa safra = linhaDe("422", "CC");
    // A value that does not match the row's form CC is planted first. After the show it must be
    // gone: either emptied or replaced by CC.
    m.vModalidadePagamento = QStringLiteral("TED");
    m.mostraTabBanco(safra, {});
    // value(0) gives an empty string on an empty list, so a call that was never made fails the
    // comparison without an out-of-range access.
    EXPECT_EQ(m.chamadas.value(0), QStringLiteral("abreListasPagamentoBanco"));
    EXPECT_TRUE(m.vModalidadePagamento.isEmpty() || m.vModalidadePagamento == QLatin1String("CC"));
}

// Per bank and release form: the active inner page, the inner tabs shown, panels shown and hidden,
// captions and the row fields written.
TEST(AbasBanco, PagesPanelsCaptionsAndWritesPerBank)
{
    struct Caso {
        const char* banco;
        const char* leiaute;
        const char* modalidade;
        // Goes into PAGAMENTO_FGTS. For bank 1 with form 11 it decides the outcome: 0 shows only
        // TabDupBancariaBB, 1 adds TabTributoBB and the FGTS panel.
        int fgts;
        const char* antes;            // the release form run before it ("" none)
        const char* paginas;
        const char* ativa;
        // The complete set of visible inner tabs, in table order. The two panel lists after it are
        // only samples: a panel named in neither is not checked.
        QStringList abas;
        QStringList mostrados, escondidos;
        std::vector<std::pair<const char*, const char*>> legendas;
        std::vector<std::pair<const char*, const char*>> campos;
    } casos[] = {
        {"1", "", "11", 0, "", "pgFormaLancBB", "TabDupBancariaBB", {"TabDupBancariaBB"}, {"pnlFavorecidoBB", "ckPagFGTSBB"},
         {"pnlDadosFavorecidoBB", "pnlFGTSBB", "pnlDataExercicioBB"}, {}, {{"FINALIDADE_DOC", "98"}}},
        {"1", "", "11", 1, "", "pgFormaLancBB", "TabDupBancariaBB", {"TabDupBancariaBB", "TabTributoBB"}, {"pnlFGTSBB"},
         {"pnlDadosFavorecidoBB", "pnlValorOutrasEntidadesBB"}, {}, {{"FINALIDADE_DOC", "22"}}},
        {"1", "", "17", 0, "", "pgFormaLancBB", "TabTributoBB", {"TabTributoBB"}, {"pnlDataExercicioBB", "pnlValorOutrasEntidadesBB"},
         {"pnlFavorecidoBB", "pnlDadosFavorecidoBB", "pnlFGTSBB", "pnlTipoServicoTributoBB", "pnlReceitaTributoBB", "ckPagFGTSBB"},
         {{"lblExercicioBB", "Exercício (MMAAAA)"}}, {}},
        {"1", "", "04", 0, "", "pgFormaLancBB", "TabCreditoCCBB", {"TabCreditoCCBB"}, {}, {"pnlTipoServPagBB"}, {}, {}},
        {"341", "", "45", 0, "01", "pgFormaLancItau", "TabCreditoCCItau", {"TabCreditoCCItau", "tbPIX"}, {"DBM_chave_pix_itau"}, {},
         {}, {{"FINALIDADE_DOC", "20"}}},
        {"341", "", "16", 0, "45", "pgFormaLancItau", "TabTributoItau", {"TabCreditoCCItau", "TabTributoItau"},
         {"pnlFavorecidoItau", "pnlCodigoPagamento", "pnlNumReferenciaItau"}, {"pnlDadosFavorecidoItau", "pnlHonorarioItau"},
         {{"lblExercicioItau", "Exercício (DDMMAAAA)"}}, {}},
        {"341", "", "30", 0, "", "pgFormaLancItau", "TabDupBancariaItau", {"TabDupBancariaItau"}, {"pnlPagadorItau"}, {}, {}, {}},
        {"237", "CNAB 240", "22", 0, "", "pgFormaLancBradesco", "TabTributoBradesco", {"TabTributoBradesco"},
         {"pnlDataExercicioBradesco", "pnlParcelaTributoBradesco", "pnlIeTributoBradesco", "pnlDividaAtivaTributoBradesco",
          "pnlHonorarioBradesco", "pnlTipoServicoTributoBradesco", "pnlFavorecidoBradesco"},
         {"pnlReceitaTributoBradesco", "pnlValorOutrasEntidadesBradesco", "pnlCodigoPagamentoBradesco", "pnlNumReferenciaBradesco",
          "pnlDadosFavorecidoBradesco"},
         {{"lblExercicioBradesco", "Exercício (MMAAAA)"}}, {}},
        {"237", "CNAB 240", "45", 0, "01", "pgFormaLancBradesco", "TabCreditoCCBradesco", {"TabPix"}, {}, {}, {},
         {{"FINALIDADE_DOC", "01"}}},
        {"409", "", "05", 0, "", "pgFormaLancUnb", "TabTributoUnb", {"TabTributoUnb"}, {"pnlReceitaTributoUnb", "pnlDataExercicioUnb"},
         {"pnlTipoDocumentoTribUnb", "pnlFGTSUnb", "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"},
         {{"lblExercicioUnb", "Exercício (AAAAMMDD)"}}, {}},
        {"745", "", "073", 0, "", "pgFormaLancCtb", "TabCreditoCCCtb", {"TabCreditoCCCtb"}, {"pnlFilialCCCtb"}, {}, {}, {}},
        {"745", "", "081", 0, "073", "pgFormaLancCtb", "TabDupBancariaCtb", {"TabDupBancariaCtb"}, {}, {"pnlFilialCCCtb"}, {}, {}},
        {"356", "", "16", 0, "", "pgFormaLancReal", "TabTributoReal", {"TabTributoReal"}, {"pnlDataExercicio", "pnlTipoServicoTributoReal"},
         {"pnlFavorecidoReal", "pnlParcelaTributoReal"}, {{"lblExercicio", "Exercício (\"DDMMAAAA\")"}}, {}},
        {"33", "", "16", 0, "", "pgFormaLancSantander", "TabTributoSantander", {"TabTributoSantander"}, {},
         {"pnlFavorecidoSantander", "pnlObservacao"},
         {{"TabTributoSantander", "Tributos e Impostos SEM código de barras - GARE"}}, {}},
        {"33", "", "03", 0, "", "pgFormaLancSantander", "TabCreditoCCSantander", {"TabCreditoCCSantander"},
         {"pnlObservacao", "pnlCamaraCompensacaoSantander"}, {}, {{"TabCreditoCCSantander", "GARE"}}, {}},
        {"237", "", "07", 0, "", "PageControl2", "TabSheet_doc", {"TabSheet_doc"}, {"PageControl2"}, {},
         {{"TabSheet_doc", "TED CIP"}}, {}},
        {"237", "", "31", 0, "30", "PageControl2", "TabDDA", {"TabSheet_terceiro", "TabDDA"}, {}, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 after %4").arg(c.banco, c.leiaute, c.modalidade, c.antes).toStdString());
        ModeloAbasBanco m;
        // The row starts on the earlier form if the case names one, otherwise on the form under
        // test. In the second situation the same form is applied twice, by the show and by the
        // call after it, and the result must survive that.
        LinhaFalsa l = linhaDe(c.banco, c.antes[0] ? c.antes : c.modalidade);
        l.linha[QStringLiteral("PAGAMENTO_FGTS")] = c.fgts;
        // A starting value makes both writing and leaving alone visible. Bank 1 with form 11 turns
        // 22 into 98 without FGTS and keeps 22 with it; Itaú's 45 turns it into 20.
        l.linha[QStringLiteral("FINALIDADE_DOC")] = QStringLiteral("22");
        // Santander's form 03 takes its page caption from this description, which is why that case
        // expects the caption GARE.
        l.linha[QStringLiteral("DESCRICAO_MODALIDADE")] = QStringLiteral("GARE");
        m.mostraTabBanco(l, QLatin1String(c.leiaute));
        // The form changes only after the show, as it does when the user picks another one on an
        // open row. Moving this line above the show would lose the carry-over cases.
        l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QLatin1String(c.modalidade);
        m.configuraAbasBanco(l, QLatin1String(c.leiaute));
        EXPECT_EQ(ativa(m, c.paginas), QLatin1String(c.ativa));
        // The tab is found through its page control because the bank code is not enough: 237 has
        // two tabs, and PageControl2 leads to TabBradesco.
        const char* aba = nullptr;
        for (const BancoAba& b : bancosAbas())
            if (qstrcmp(b.paginas, c.paginas) == 0)
                aba = b.aba;
        EXPECT_EQ(paginasVisiveis(m, aba), c.abas);
        for (const QString& p : c.mostrados)
            EXPECT_TRUE(m.visivel(p)) << p.toStdString();
        for (const QString& p : c.escondidos)
            EXPECT_FALSE(m.visivel(p)) << p.toStdString();
        // Captions hold accented letters, two bytes each in this source's UTF-8, so they go
        // through fromUtf8. Control names and column values are plain ASCII, where QLatin1String
        // will do.
        for (const auto& [n, t] : c.legendas)
            EXPECT_EQ(legenda(m, n), QString::fromUtf8(t)) << n;
        for (const auto& [campo, valor] : c.campos)
            EXPECT_EQ(l.texto(campo), QLatin1String(valor)) << campo;
    }
}

TEST(AbasBanco, ServiceTypeItemsOfItauAndBradesco)
{
    struct Caso {
        const char* banco;
        const char* leiaute;
        const char* grupo;
        const char* modalidade;
        // The position in the vector is the item index. Itaú's form 13, for instance, has true at
        // 2 and 8 only, so those two items are enabled and the other seven are locked.
        std::vector<bool> itens;   // items 0..8
    } casos[] = {
        {"341", "", "rgTipoServicoItau", "01", {true, true, true, false, true, true, true, true, true}},
        {"341", "", "rgTipoServicoItau", "13", {false, false, true, false, false, false, false, false, true}},
        {"341", "", "rgTipoServicoItau", "60", {false, false, false, false, true, false, false, false, false}},
        {"341", "", "rgTipoServicoItau", "28", {false, false, false, true, false, false, false, false, false}},
        {"237", "CNAB 240", "rgTipoServicoBradesco", "04", {false, false, false, false, true, false, false, false, false}},
        {"237", "CNAB 240", "rgTipoServicoBradesco", "07", {false, false, false, false, false, false, false, false, false}},
        {"237", "CNAB 240", "rgTipoServicoBradesco", "06", {false, false, false, false, false, false, false, false, true}},
    };
    for (const Caso& c : casos) {
        ModeloAbasBanco m;
        LinhaFalsa l = linhaDe(c.banco, c.modalidade);
        m.mostraTabBanco(l, QLatin1String(c.leiaute));
        const EstadoControleAba* g = m.procura(QLatin1String(c.grupo));
        // The assertion has to be fatal, since the pointer is dereferenced in the loop that
        // follows.
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < int(c.itens.size()); ++i)
            EXPECT_EQ(g->itemHabilitado(i), c.itens[size_t(i)]) << c.banco << " " << c.modalidade << " item " << i;
        // Item 9 lies beyond the nine listed flags. No rule touches it, so it has to answer
        // enabled even for Bradesco's form 07, which locks all nine before it.
        EXPECT_TRUE(g->itemHabilitado(9)) << "later items keep the design";
    }
    // 02 and 10 lock the branch and account with their labels
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("341", "02");
    m.mostraTabBanco(l, {});
    EXPECT_FALSE(m.habilitado(QStringLiteral("dbeContaFornItau")));
    EXPECT_FALSE(m.habilitado(QStringLiteral("lblAgenciaFornItau")));
    // Unibanco: 04 and an empty code enable the last two items only
    for (const char* codigo : {"04", ""}) {
        ModeloAbasBanco u;
        LinhaFalsa lu = linhaDe("409", codigo);
        u.mostraTabBanco(lu, {});
        const EstadoControleAba* g = u.procura(QStringLiteral("rgTipoServicoUnb"));
        ASSERT_NE(g, nullptr);
        // Samples both sides of the boundary: 0 and 3 are locked, 4 and 5 enabled. Comparing them
        // as one vector makes a failure print all four at once.
        EXPECT_EQ((std::vector<bool>{g->itemHabilitado(0), g->itemHabilitado(3), g->itemHabilitado(4), g->itemHabilitado(5)}),
                  (std::vector<bool>{false, false, true, true}))
            << codigo;
    }
}

TEST(AbasBanco, PixRowsDisableTheOtherEntryAndPagforDefaultsOnlyOnInsert)
{
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("341", "47");
    m.mostraTabBanco(l, {});
    // Form 47 is the QR code variant of PIX: its entry opens, the key entry locks, and the radio
    // group moves to item 2. The two entries must never be open together for this form.
    EXPECT_TRUE(m.habilitado(QStringLiteral("DBM_pix_qrcode_itau")));
    EXPECT_FALSE(m.habilitado(QStringLiteral("DBM_chave_pix_itau")));
    EXPECT_EQ(*m.procura(QStringLiteral("cxDBRG_itau_pix"))->itemEscolhido, 2);

    // The same form is run in a state that gets the default and in one that does not. Form 01
    // writes TIPO_DOCUMENTO 05 on a new row and nothing on a stored one; form 07 writes
    // CAMPO_LIVRE on a new row and nothing in Consulta.
    struct Caso {
        const char* modalidade;
        EstadoLinhaAba estado;
        const char* coluna;
        const char* esperado;
    } casos[] = {
        {"01", EstadoLinhaAba::Insercao, "TIPO_DOCUMENTO", "05"},
        {"01", EstadoLinhaAba::Edicao, "TIPO_DOCUMENTO", ""},
        {"07", EstadoLinhaAba::Insercao, "CAMPO_LIVRE", "C"},
        {"07", EstadoLinhaAba::Consulta, "CAMPO_LIVRE", ""},
    };
    for (const Caso& c : casos) {
        ModeloAbasBanco p;
        LinhaFalsa lp = linhaDe("237", c.modalidade, c.estado);
        p.mostraTabBanco(lp, QStringLiteral("PAGFOR"));
        EXPECT_EQ(lp.texto(c.coluna), QLatin1String(c.esperado)) << c.modalidade;
    }
    // 30: the DDA panel only for another bank than 237
    for (const auto& [fornecedor, mostra] : std::vector<std::pair<QVariant, bool>>{{237, false}, {104, true}, {QVariant(), false}}) {
        ModeloAbasBanco p;
        LinhaFalsa lp = linhaDe("237", "30", EstadoLinhaAba::Insercao);
        lp.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = fornecedor;
        p.mostraTabBanco(lp, QStringLiteral("PAGFOR"));
        EXPECT_EQ(p.visivel(QStringLiteral("Panel14")), mostra) << fornecedor.toString().toStdString();
        EXPECT_EQ(ativa(p, "PageControl2"), QStringLiteral("TabDDA"));
    }
}

// Covers the second choice of inner pages, escolhePaginasInternas, which runs on a model that
// mostraTabBanco has already set up. The order matters: the choice starts from the tabs and pages
// that the show left behind.
TEST(AbasBanco, PagesTheShowChoosesForPagforAndHsbc)
{
    struct Caso {
        const char* banco;
        const char* modalidade;
        EstadoLinhaAba estado;
        const char* paginas;
        const char* ativa;
        QStringList abas;
        // A null caption means the case does not check one.
        const char* legenda;
        std::vector<std::pair<const char*, bool>> menu;   // edit, painted read-only
        QStringList chamadas;
    } casos[] = {
        {"399", "31", EstadoLinhaAba::Edicao, "PageControl3", "TabSheet2", {"TabSheet2"}, "Liquidação de Títulos em Carteira em outros Bancos", {},
         {"saidaBancoFornecedor(DBEdit13)"}},
        {"399", "02", EstadoLinhaAba::Edicao, "PageControl3", "TabSheet1", {"TabSheet1"}, "Crédito Administrativo",
         {{"dbeAgenciaFornHSBC", false}, {"dbeContaFornHSBC", true}, {"dbeDigitoContaFornHSBC", true}, {"dbeValorHSBC", false}}, {}},
        {"399", "34", EstadoLinhaAba::Edicao, "PageControl3", "TabSheet1", {"TabSheet1"}, "Arrecadação de Tributos Federeais",
         {{"dbeAgenciaFornHSBC", true}, {"rgTipoServicoHSBC", true}}, {}},
        {"237", "07", EstadoLinhaAba::Edicao, "PageControl2", "TabSheet_doc", {"TabSheet_doc"}, "TED CIP", {{"dbeValorPagfor", true}},
         {"cliqueTipoDocTedPagfor"}},
        {"237", "31", EstadoLinhaAba::Edicao, "PageControl2", "TabSheet_terceiro", {"TabSheet_terceiro", "TabDDA"}, nullptr,
         {{"dbeValorPagfor", true}}, {"saidaBancoFornecedor(edBanco)"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.banco, c.modalidade).toStdString());
        ModeloAbasBanco m;
        LinhaFalsa l = linhaDe(c.banco, c.modalidade, c.estado);
        l.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 104;
        // PAGFOR is passed for both banks. It selects TabBradesco for 237, and the HSBC cases are
        // expected to end on TabHSBC all the same.
        m.mostraTabBanco(l, QStringLiteral("PAGFOR"));
        // Drops the calls made by the show, so the comparison at the end sees only those made
        // while choosing the pages.
        m.chamadas.clear();
        m.escolhePaginasInternas(l);
        EXPECT_EQ(ativa(m, c.paginas), QLatin1String(c.ativa));
        const char* aba = qstrcmp(c.banco, "399") == 0 ? "TabHSBC" : "TabBradesco";
        EXPECT_EQ(paginasVisiveis(m, aba), c.abas);
        if (c.legenda) {
            EXPECT_EQ(legenda(m, c.ativa), QString::fromUtf8(c.legenda));
        }
        // corMenu has three states: never painted, painted normal and painted read-only. Comparing
        // with a filled optional means that false demands an explicit paint; an edit the model
        // never touched fails the check.
        for (const auto& [edit, menu] : c.menu)
            EXPECT_EQ(m.procura(QLatin1String(edit))->corMenu, std::optional<bool>(menu)) << edit;
        // The whole list is compared, so an empty expectation requires that no call was made.
        EXPECT_EQ(m.chamadas, c.chamadas);
    }
    // 01 on a new row: the instruction cleared, document type "05"
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("237", "01", EstadoLinhaAba::Insercao);
    // An instruction is planted so that clearing it can be seen. Without it the column would read
    // as null whatever the model did.
    l.linha[QStringLiteral("INSTRUCAO")] = QStringLiteral("Pagar no caixa");
    m.mostraTabBanco(l, QStringLiteral("PAGFOR"));
    m.escolhePaginasInternas(l);
    EXPECT_TRUE(l.campo(QStringLiteral("INSTRUCAO")).isNull());
    EXPECT_EQ(l.texto("TIPO_DOCUMENTO"), QStringLiteral("05"));
    EXPECT_FALSE(m.visivel(QStringLiteral("dbeHoraConsultaSaldoCC")));
}

// The recorded names stand for work done by other units, and the full list is compared, so extra
// calls fail as well as missing ones. Santander's form 11 must build the bill grid before it sets
// up the bar code entry, while Itaú's 01 must call nothing.
TEST(AbasBanco, CallsToTheOtherUnitsInOrder)
{
    struct Caso {
        const char* banco;
        const char* modalidade;
        QStringList chamadas;
    } casos[] = {
        {"1", "30", {"montaGridCamposBoleto"}},
        {"33", "11", {"montaGridCamposBoleto", "configuraEntradaCodBarTributo(B)"}},
        {"745", "073", {"saidaFilialCitibank"}},
        {"745", "081", {"montaGridCamposBoleto"}},
        {"341", "01", {}},
    };
    for (const Caso& c : casos) {
        ModeloAbasBanco m;
        LinhaFalsa l = linhaDe(c.banco, c.modalidade);
        m.mostraTabBanco(l, {});
        EXPECT_EQ(m.chamadas, c.chamadas) << c.banco << " " << c.modalidade;
    }
}

// A new row, because defaults are given to new rows only, with the title's supplier filled in as a
// legal entity. CODIGO_FAVORECIDO stays 0 from linhaDe, so the supplier is the source of the
// favoured party.
LinhaFalsa novaComFornecedor(const char* banco, const char* modalidade)
{
    LinhaFalsa l = linhaDe(banco, modalidade, EstadoLinhaAba::Insercao);
    l.titulo[QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")] = QStringLiteral("Frigorífico Sul");
    l.titulo[QStringLiteral("TIPO_PESSOA_FORNECEDOR")] = QStringLiteral("J");
    l.titulo[QStringLiteral("CGC_FORNECEDOR")] = QStringLiteral("11222333000181");
    return l;
}

// Defaults are filled in first and the chosen page then decides which of them stay, so the same
// supplier ends differently per bank and form. Each block has its own model and row; nothing
// carries over between them.
TEST(AbasBanco, FavouredDefaultsOfANewRow)
{
    // Real's tax page hides both panels: the name and document steps 1 and 3 gave are emptied
    {
        ModeloAbasBanco m;
        LinhaFalsa l = novaComFornecedor("356", "16");
        m.mostraTabBanco(l, {});
        EXPECT_EQ(l.texto("RAZAO_SOCIAL_FAVORECIDO"), QString());
        EXPECT_EQ(l.texto("CNPJ_CPF_FAVORECIDO"), QString());
        // Tells an emptied document from one that was never given. texto() reads as an empty
        // string in both cases, but only a column that was written is not null.
        EXPECT_FALSE(l.campo(QStringLiteral("CNPJ_CPF_FAVORECIDO")).isNull());
    }
    // Itaú's tax page keeps the name and loses the document; the payer comes from the company
    {
        ModeloAbasBanco m;
        LinhaFalsa l = novaComFornecedor("341", "16");
        // Name and document differ from the supplier's, so a payer filled from the wrong source
        // would show up at once.
        l.empresa = LinhaAbasBanco::Empresa{QStringLiteral("Kavro Carnes"), QStringLiteral("J"), QStringLiteral("99888777000166")};
        m.mostraTabBanco(l, {});
        EXPECT_EQ(l.texto("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Frigorífico Sul"));
        EXPECT_EQ(l.texto("CNPJ_CPF_FAVORECIDO"), QString());
        EXPECT_EQ(l.texto("RAZAO_SOCIAL_PAGADOR"), QStringLiteral("Kavro Carnes"));
        EXPECT_EQ(l.texto("CNPJ_CPF_PAGADOR"), QStringLiteral("99888777000166"));
        EXPECT_EQ(l.texto("RAZAO_SOCIAL_SACADOR"), QStringLiteral("Frigorífico Sul"));
        // Several payer columns come from the company, yet it may be looked up only once for the
        // whole show.
        EXPECT_EQ(l.empresasAbertas, 1);
    }
    // a credit page keeps both
    {
        ModeloAbasBanco m;
        LinhaFalsa l = novaComFornecedor("1", "01");
        m.mostraTabBanco(l, {});
        EXPECT_EQ(l.texto("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Frigorífico Sul"));
        EXPECT_EQ(l.texto("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("J"));
        EXPECT_EQ(l.texto("CNPJ_CPF_FAVORECIDO"), QStringLiteral("11222333000181"));
    }
    // a favoured party of the title's own
    {
        ModeloAbasBanco m;
        // The supplier's data stays in the title beside the favoured party's, so the checks prove
        // precedence: Maria Souza must win over Frigorífico Sul, and person type F over J.
        LinhaFalsa l = novaComFornecedor("1", "01");
        // Code 7 replaces the 0 set by linhaDe, and this is what switches the source. The title's
        // columns have other names than the row's: CONTA_FAVORECIDO_CCE, for example, ends up in
        // CONTA_CORRENTE_FORNECEDOR.
        const std::pair<const char*, const char*> favorecido[] = {
            {"CODIGO_FAVORECIDO", "7"}, {"TIPO_PESSOA_FAVORECIDO_CCE", "F"}, {"CGC_FAVORECIDO", "11144477735"},
            {"CODIGO_BANCO_FAVORECIDO_CCE", "104"}, {"AGENCIA_FAVORECIDO_CCE", "4321"}, {"CONTA_FAVORECIDO_CCE", "98765"},
            {"DIGITO_AGENCIA_CCE", "1"}, {"DIGITO_CONTA_FAVORECIDO_CCE", "2"}, {"RAZAO_FAVORECIDO", "Maria Souza"}};
        for (const auto& [c, v] : favorecido)
            l.titulo[QLatin1String(c)] = QLatin1String(v);
        m.mostraTabBanco(l, {});
        const std::pair<const char*, const char*> esperado[] = {
            {"TIPO_PESSOA_FAVORECIDO", "F"}, {"CNPJ_CPF_FAVORECIDO", "11144477735"}, {"CODIGO_BANCO_FORNECEDOR", "104"},
            {"CODIGO_AGENCIA_FORNECEDOR", "4321"}, {"CONTA_CORRENTE_FORNECEDOR", "98765"}, {"DIGITO_AGENCIA_FORNECEDOR", "1"},
            {"DIGITO_CONTA_FORNECEDOR", "2"}, {"RAZAO_SOCIAL_FAVORECIDO", "Maria Souza"}};
        for (const auto& [c, v] : esperado)
            EXPECT_EQ(l.texto(c), QLatin1String(v)) << c;
    }
    // a stored row is never given defaults
    {
        ModeloAbasBanco m;
        LinhaFalsa l = novaComFornecedor("1", "01");
        // The state is the only difference from the credit page case above, so the missing
        // defaults can be put down to it alone.
        l.estadoLinha = EstadoLinhaAba::Edicao;
        m.mostraTabBanco(l, {});
        EXPECT_TRUE(l.campo(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).isNull());
    }
}

// The model is a running state and not a fresh calculation per form. Form 17 hides pnlFavorecidoBB
// and selects TabTributoBB; the unknown 77 then changes neither. Resetting the model on every form
// change would break this.
TEST(AbasBanco, StateCarriesOverWhereABanksRowsDoNotTouchIt)
{
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("1", "17");
    m.mostraTabBanco(l, {});
    EXPECT_FALSE(m.visivel(QStringLiteral("pnlFavorecidoBB")));
    // a code bank 1 does not list leaves its pages and panels as they were
    l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QStringLiteral("77");
    m.configuraAbasBanco(l, {});
    EXPECT_FALSE(m.visivel(QStringLiteral("pnlFavorecidoBB")));
    EXPECT_EQ(ativa(m, "pgFormaLancBB"), QStringLiteral("TabTributoBB"));
}

// Takes the model through acoesAbasBanco and reads the resulting state back per control, checking
// that visibility, active page, item locks and captions all make the trip.
TEST(AbasBanco, ActionsCarryEveryStateToTheWidgets)
{
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("341", "13");
    m.mostraTabBanco(l, {});
    const auto estado = framework::estadoFinalTela(acoesAbasBanco(m));
    EXPECT_EQ(estado.at(QStringLiteral("TabItau")).visivel, true);
    // A hidden tab needs an action of its own. Looking it up with at() means that leaving
    // TabBrasil out is a failure too, not a silent equivalent of hidden.
    EXPECT_EQ(estado.at(QStringLiteral("TabBrasil")).visivel, false);
    EXPECT_EQ(estado.at(QStringLiteral("pgFormaLancItau")).paginaAtiva, QStringLiteral("TabDupBancariaItau"));
    EXPECT_EQ(estado.at(QStringLiteral("rgTipoServicoItau")).itens.at(0), false);
    EXPECT_EQ(estado.at(QStringLiteral("rgTipoServicoItau")).itens.at(2), true);
    EXPECT_EQ(estado.at(QStringLiteral("TabItau")).legenda, QStringLiteral("Itaú"));
}

TEST(AbasBancoListas, ReleaseFormsOfTheListDrivenBanks)
{
    struct Caso {
        const char* nome;
        const char* banco;
        EstadoLinhaAba estado;
        // The order is part of the case. For Sofisa, 01 then 41 ends with CODIGO_COMPENSACAO 018
        // and the chamber locked, while 41 then 01 ends with the column null and the chamber open:
        // the last form has to undo the one before.
        QStringList modalidades;    // run one after the other
        // Columns set before the show, to tell keeping from overwriting. Banrisul's 03 writes
        // FINALIDADE_DOC 20 when it is absent but leaves a given 30 alone.
        std::map<QString, QVariant> antes;
        const char* ativa;
        // An expected QVariant() means the column must end null, whether it was cleared or never
        // written. Sicoob's 30 then 11 needs the clearing: FINALIDADE_TED starts at 5 and must be
        // gone.
        std::vector<std::pair<const char*, QVariant>> campos;
        std::vector<std::pair<const char*, bool>> habilitados;
    } casos[] = {
        {"Banrisul 03", "41", EstadoLinhaAba::Insercao, {"03"}, {}, "tabBanrisulCredito",
         {{"CODIGO_COMPENSACAO", "700"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}, {"FINALIDADE_TED", "5"}},
         {{"rgpBanrisulCamaraCompensacao", false}}},
        {"Banrisul 03 keeps a purpose", "41", EstadoLinhaAba::Insercao, {"03"}, {{"FINALIDADE_DOC", "30"}}, "tabBanrisulCredito",
         {{"FINALIDADE_DOC", "30"}}, {}},
        {"Banrisul 10", "41", EstadoLinhaAba::Insercao, {"10"}, {}, "tabBanrisulCredito", {{"CODIGO_COMPENSACAO", "018"}},
         {{"rgpBanrisulCamaraCompensacao", false}}},
        {"Sofisa stored 41 then 01", "637", EstadoLinhaAba::Edicao, {"41", "01"}, {}, "tabSofisaCredito", {{"CODIGO_COMPENSACAO", QVariant()}},
         {{"rgpSofisaCamaraCompensacao", true}}},
        {"Sofisa stored 01 then 41", "637", EstadoLinhaAba::Edicao, {"01", "41"}, {}, "tabSofisaCredito", {{"CODIGO_COMPENSACAO", "018"}},
         {{"rgpSofisaCamaraCompensacao", false}}},
        {"Sicoob new 30 then 11", "756", EstadoLinhaAba::Insercao, {"30", "11"}, {{"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}}, "TbSContasSicoob",
         {{"FINALIDADE_DOC", "3"}, {"FINALIDADE_TED", QVariant()}}, {}},
        {"Safra TED", "422", EstadoLinhaAba::Insercao, {"TED"}, {}, "tabSafraCredito",
         {{"CODIGO_COMPENSACAO", "02"}, {"TIPO_DOCUMENTO", "OUT"}, {"INDICATIVO_FORMA_PAGAMENTO", QVariant()}},
         {{"rgpSafraCamaraCompensacao", false}}},
        {"Banrisul tax 17", "41", EstadoLinhaAba::Insercao, {"17"}, {{"NUMERO_REFERENCIA_TRIBUTO", "123"}}, "tabBanrisulTributo",
         {{"NUMERO_REFERENCIA_TRIBUTO", QVariant()}, {"FINALIDADE_DOC", "3"}}, {}},
        {"Banrisul tax 16", "41", EstadoLinhaAba::Insercao, {"16"}, {{"NUMERO_REFERENCIA_TRIBUTO", "123"}}, "tabBanrisulTributo",
         {{"NUMERO_REFERENCIA_TRIBUTO", "123"}}, {}},
        {"Banrisul 45", "41", EstadoLinhaAba::Insercao, {"45"},
         {{"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "x"}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"CONTA_CORRENTE_FORNECEDOR", "1"}}, "tabBanrisulCredito",
         {{"CODIGO_COMPENSACAO", "009"}, {"TIPO_CHAVE", "04"}, {"CHAVE_PIX", "compras@frigo.com.br"}, {"CODIGO_BANCO_FORNECEDOR", QVariant()},
          {"CONTA_CORRENTE_FORNECEDOR", QVariant()}},
         {{"rgpBanrisulTipoChave", true}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ModeloAbasBanco m;
        // The row opens without a release form, so the show only sets up the bank. The forms are
        // applied one by one afterwards.
        LinhaFalsa l = linhaDe(c.banco, "", c.estado);
        for (const auto& [k, v] : c.antes)
            l.linha[k] = v;
        // The supplier's own PIX key. Banrisul's form 45 must take key and type from here,
        // replacing the x and 03 already in the row, and must drop the bank and account.
        l.fornecedor[QStringLiteral("CHAVE_PIX")] = QStringLiteral("compras@frigo.com.br");
        l.fornecedor[QStringLiteral("TIPO_CHAVE")] = QStringLiteral("04");
        // Only Sicoob's layout group is moved to its second item; the other banks' groups still
        // answer 0.
        l.grupos[QStringLiteral("RdGTipoLayoutTributosSicoob")] = 1;
        m.mostraTabBanco(l, {});
        for (const QString& codigo : c.modalidades) {
            l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = codigo;
            m.configuraAbasBanco(l, {});
        }
        // The bank code is enough to find the tab here, but every code used in the cases must be
        // in bancosAbas(), because the result is dereferenced without a check.
        const BancoAba* aba = nullptr;
        for (const BancoAba& b : bancosAbas())
            if (QLatin1String(b.codigo) == QLatin1String(c.banco))
                aba = &b;
        EXPECT_EQ(ativa(m, aba->paginas), QLatin1String(c.ativa));
        // Exactly one inner page may remain, even after two forms in a row: Sicoob's 30 followed
        // by 11 must not leave the first form's page visible.
        EXPECT_EQ(paginasVisiveis(m, aba->aba), QStringList{QLatin1String(c.ativa)});
        for (const auto& [campo, valor] : c.campos)
            EXPECT_EQ(l.campo(QLatin1String(campo)), valor) << campo;
        for (const auto& [controle, valor] : c.habilitados)
            EXPECT_EQ(m.habilitado(QLatin1String(controle)), valor) << controle;
        if (QLatin1String(c.banco) == QLatin1String("756")) {
            EXPECT_EQ(m.chamadas.last(), QStringLiteral("configuraEntradaCodBarTributo(L)")) << "its own layout group on the second item";
        }
    }
}

TEST(AbasBancoListas, TaxPagesCaptionsLengthsAndCalls)
{
    // The entry's length follows the mask in the caption: DDMMAAAA takes 8 characters and MMAAAA
    // takes 6. The reference number is offered for form 16 only.
    for (const auto& [codigo, legendaEsperada, tamanho, referencia] :
         std::vector<std::tuple<const char*, const char*, int, bool>>{{"16", "Exercício (DDMMAAAA)", 8, true},
                                                                      {"17", "Exercício (MMAAAA)", 6, false},
                                                                      {"18", "Exercício (DDMMAAAA)", 8, false}}) {
        ModeloAbasBanco m;
        LinhaFalsa l = linhaDe("756", codigo);
        m.mostraTabBanco(l, {});
        EXPECT_EQ(legenda(m, "lblSicoobExercicio"), QString::fromUtf8(legendaEsperada)) << codigo;
        EXPECT_EQ(m.procura(QStringLiteral("edtSicoobExercicio"))->tamanhoMaximo, tamanho) << codigo;
        EXPECT_EQ(m.visivel(QStringLiteral("edtSicoobReferencia")), referencia) << codigo;
        EXPECT_FALSE(m.visivel(QStringLiteral("PnlFavorecidoCPF_CNPJSicoob")));
    }
    // the bill page's entry follows its own layout group; Safra CHQ hides the chamber
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("637", "11");
    m.mostraTabBanco(l, {});
    // The lists are reopened before the entry is set up. No layout group was selected, so item 0
    // applies and the entry is configured as B, where Sicoob's second item gave L.
    EXPECT_EQ(m.chamadas, (QStringList{"abreListasPagamentoBanco", "configuraEntradaCodBarTributo(B)"}));
    LinhaFalsa safra = linhaDe("422", "CHQ");
    // The model that has just shown Sofisa is reused, so Safra's panel and caption are checked
    // after a change of bank.
    m.mostraTabBanco(safra, {});
    EXPECT_FALSE(m.visivel(QStringLiteral("pnlSafraCamaraCompensacao")));
    EXPECT_EQ(legenda(m, "tabSafraCredito"), QStringLiteral("Cheque Administrativo"));
}

TEST(AbasBancoListas, ACodeJoinsOnlyTheGroupsThatListIt)
{
    // Codes must match whole entries of a list, not pieces of its text. A plain substring search
    // would find 4 or 0 inside "01, 03, 04", C inside CC, and the empty code everywhere.
    for (const char* banco : {"41", "422", "637", "756"})
        for (const char* codigo : {"1", "", "C", "4", "0", "D"})
            EXPECT_TRUE(gruposDoCodigoLista(QLatin1String(banco), QLatin1String(codigo)).isEmpty()) << banco << " '" << codigo << "'";
    EXPECT_EQ(gruposDoCodigoLista(QStringLiteral("422"), QStringLiteral("CC")).size(), 2);   // set-up and clearing
    EXPECT_EQ(gruposDoCodigoLista(QStringLiteral("41"), QStringLiteral("45")).size(), 2);
    // A group is identified by its whole list of codes as written, so 04 returns that one string
    // and not the single code.
    EXPECT_EQ(gruposDoCodigoLista(QStringLiteral("637"), QStringLiteral("04")), QStringList{"01, 03, 04, 05, 41, 43, 44, 50, 70"});
    EXPECT_EQ(gruposDoCodigoLista(QStringLiteral("637"), QStringLiteral("27")).size(), 1);
    // a code in no group: the set-up shows no inner page and the clearing stops after its start
    ModeloAbasBanco m;
    LinhaFalsa l = linhaDe("41", "C", EstadoLinhaAba::Insercao);
    // Planted to show how far the clearing goes. The bar code must survive, while
    // TIPO_CONTRIBUINTE is still set to 2, because that write belongs to the start that runs for
    // any code.
    l.linha[QStringLiteral("CODIGO_BARRA_BOLETO")] = QStringLiteral("123");
    m.mostraTabBanco(l, {});
    EXPECT_TRUE(paginasVisiveis(m, "tabBanrisul").isEmpty());
    EXPECT_FALSE(m.visivel(QStringLiteral("pgcBanrisulTipoDocumentos")));
    EXPECT_EQ(l.texto("CODIGO_BARRA_BOLETO"), QStringLiteral("123"));
    EXPECT_EQ(l.texto("TIPO_CONTRIBUINTE"), QStringLiteral("2"));
}

} // namespace
} // namespace kavro::test
