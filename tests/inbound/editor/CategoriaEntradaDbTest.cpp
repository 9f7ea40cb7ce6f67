// The entry category in the invoice editor on both databases: what each column of the category
// does to the editor and the row, the order groups' precedence, the own numbering, the party, the
// origin controls, the search, and the number of a return the company numbers itself taken again
// at the save.
#include "FakeFormularios.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CategoriaEntrada.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// What the list leaves on each group after applying it in order.
std::map<QString, bool> visibilidadeFinalCategoria(const std::vector<std::pair<QString, bool>>& grupos)
{
    // A group may be listed more than once and the later entry wins, just as when the editor
    // applies the list in order.
    std::map<QString, bool> m;
    for (const auto& [nome, v] : grupos)
        m[nome] = v;
    return m;
}

// A report comes before a supply order, that before an expense contract, and the purchase order is
// left when none is set. Animal orders are laid over the result: they replace a report and cancel
// its request, but leave a contract visible beside them.
TEST(CategoriaEntrada, OrderGroupsFollowThePrecedenceOfTheCategorysColumns)
{
    struct Caso {
        const char* nome;
        int boletim, abastecimento, contrato, animais;
        bool novaDevolucao;
        // Groups the list must end by showing and by hiding. A group named in neither is not
        // checked.
        QStringList mostrados;
        QStringList escondidos;
        int solicitaBoletim, exigeAbastecimento, contratoDespesa;   // -1: unchanged
    };
    const QString bo = QStringLiteral("GroupBox6"), regra = QStringLiteral("GRB_RegraFinanceira"),
                  oc = QStringLiteral("GroupBox1"), abast = QStringLiteral("gbOrdemAbastecimento"),
                  contrato = QStringLiteral("grbContratoDespesas"), carta = QStringLiteral("gbCartaFrete"),
                  animais = QStringLiteral("groupOrdemCompraAnimais");
    // The financial rule shows only along with the report: the supply, purchase and animal rows
    // also have the new return switched on, yet expect it hidden.
    const Caso casos[] = {
        {"report", 1, 1, 1, 0, false, {bo}, {regra, oc, abast, animais}, 1, 0, -1},
        {"report with the new financial return", 1, 0, 0, 0, true, {bo, regra}, {oc, abast, animais}, 1, 0, -1},
        {"supply order", 0, 1, 1, 0, true, {abast}, {bo, regra, oc, animais}, 0, 1, -1},
        {"expense contract", 0, 0, 1, 0, false, {contrato}, {oc, bo, regra, abast, carta, animais}, 0, 0, 1},
        {"purchase order", 0, 0, 0, 0, true, {oc}, {contrato, bo, regra, abast, animais}, 0, 0, 0},
        {"animal orders over a report", 1, 0, 0, 1, true, {animais}, {bo, regra, oc, abast}, 0, 0, -1},
        {"animal orders over a contract", 0, 0, 1, 1, false, {contrato, animais}, {oc, bo, regra, abast, carta}, 0, 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const inbound::GruposOrdemCategoria g =
            inbound::gruposOrdemCategoria(c.boletim, c.abastecimento, c.contrato, c.animais, c.novaDevolucao);
        const std::map<QString, bool> v = visibilidadeFinalCategoria(g.grupos);
        for (const QString& n : c.mostrados)
            EXPECT_TRUE(v.count(n) && v.at(n)) << n.toStdString();
        // A hidden group has to be listed with false. One left out of the list would keep its
        // earlier visibility in the editor, so it fails here.
        for (const QString& n : c.escondidos)
            EXPECT_TRUE(v.count(n) && !v.at(n)) << n.toStdString();
        EXPECT_EQ(g.solicitaBoletimOcorrencia, c.solicitaBoletim);
        EXPECT_EQ(g.exigeOrdemAbastecimento, c.exigeAbastecimento);
        // An empty optional means that the editor's flag stays as it was; the table writes that as
        // -1.
        EXPECT_EQ(g.contratoDespesa.value_or(-1), c.contratoDespesa);
    }
}

// A numeric series is padded to the format, so "1" with "000" gives "001". With no format "12"
// stays as it is, the letter "U" is not padded, and an empty series stays empty instead of
// becoming zeros.
TEST(CategoriaEntrada, SeriesTakeTheModelsFormat)
{
    EXPECT_EQ(inbound::formataSerieModelo(QStringLiteral("1"), QStringLiteral("000")).toStdString(), "001");
    EXPECT_EQ(inbound::formataSerieModelo(QStringLiteral("12"), QString()).toStdString(), "12");
    EXPECT_EQ(inbound::formataSerieModelo(QStringLiteral("U"), QStringLiteral("000")).toStdString(), "U");
    EXPECT_TRUE(inbound::formataSerieModelo(QString(), QStringLiteral("000")).isEmpty());
}

// Opens a new invoice, applies a category through the same exit handler as the editor, and looks
// at the outcome on the form and in the unsaved row. The helpers find controls by name, so the
// tables of expectations can be plain data.
class CategoriaEntradaDb : public test::RegrasNotaEntradaDbTest {
protected:
    test::FakesFormularios subDialogos;

    void SetUp() override
    {
        test::RegrasNotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Raw material, return and rural producer get different species and series here, so a test
        // can tell which pair the category picked.
        exec("UPDATE KAVRO_VEN.PARAMETROS SET SERIE_MATERIA_PRIMA = '7', ESPECIE_MATERIA_PRIMA = 'NFMP',"
             " ESPECIE_DEVOLUCAO_SAIDA = 'NFD', SERIE_DEVOLUCAO_SAIDA = '8',"
             " SERIE_NFE_ENT_PRODUTOR_RURAL = '920', ESPECIE_NFE_ENT_PRODUTOR_RURAL = 'NFPR' WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF) VALUES ('MT')");
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF) VALUES ('SP')");
    }

    TF_Nota_Entrada_Detalhe_Novo& ed() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }

    // A new invoice in the editor (shown once with the plain category 1), then the category given
    // chosen in its edit.
    TF_Nota_Entrada_Detalhe_Novo& novaCom(int categoria, int utilizaNfe = 0)
    {
        inbound::TF_Nota_Entrada_Novo& f = abre();
        // Set before the new invoice is created and the category applied, as it decides whether
        // the numbers come from the NF-e counters.
        f.utiliza_nfe = utilizaNfe;
        db::Query& q = novaNota(f);
        TF_Nota_Entrada_Detalhe_Novo& e = ed();
        e.MainTable = &q;
        e.FormShow(&e);
        q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
        // The field was set from code, so no focus change fires the handler; this call applies the
        // category.
        e.DBEdit28Exit(e.DBEdit28);
        return e;
    }

    // Reads the editor's current row, so values not yet posted are seen.
    QVariant campo(const char* nome) { return ed().MainTable->fieldByName(QString::fromLatin1(nome)).value(); }

    // The control's own visibility; a tab page by its tab.
    QWidget* controle(const QString& nome)
    {
        // These two come from the editor's own members. Other names go through findChild, which
        // gives null when no widget has that name, as happens with menu actions.
        if (nome == QLatin1String("DBEdit4"))
            return ed().DBEdit4;
        if (nome == QLatin1String("DBEdit10"))
            return ed().DBEdit10;
        return ed().findChild<QWidget*>(nome);
    }
    // For a tab page the question is whether its tab shows, because a QTabWidget also hides the
    // pages that are merely not selected. For other controls it is their own hidden flag, which
    // holds whether or not the page or window around them is on screen.
    bool visivel(const QString& nome)
    {
        QWidget* w = controle(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        if (!w)
            return false;
        // Climbs to the nearest tab widget. If the control is one of its pages, the tab answers.
        // If it merely lies inside a page, indexOf gives -1 and the loop ends, leaving the answer
        // to isHidden().
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(p)) {
                if (abas->indexOf(w) >= 0)
                    return abas->isTabVisible(abas->indexOf(w));
                break;
            }
        return !w->isHidden();
    }
    // WA_ForceDisabled is set when the widget itself is disabled, not when a parent is. A control
    // inside a disabled panel thus still counts as enabled, and the tests see just what was done
    // to the control. Names without a widget are looked up as actions.
    bool habilitado(const QString& nome)
    {
        if (QWidget* w = controle(nome))
            return !w->testAttribute(Qt::WA_ForceDisabled);
        auto* a = ed().findChild<QAction*>(nome);
        EXPECT_NE(a, nullptr) << nome.toStdString();
        return a && a->isEnabled();
    }
};

// One expectation on the editor after a category: a control shown (V) or hidden (H), enabled (E)
// or disabled (D), a row field (F) or an editor flag (B).
struct EfeitoCategoria {
    char tipo;
    const char* nome;
    // Used by F and B; the four letters about controls need no value.
    QVariant valor{};
};

// Maps a flag's name to its value at the moment of the call, with booleans as 1 or 0. A name that
// is not in the map fails the test and gives -1.
int flagEditorCategoria(const TF_Nota_Entrada_Detalhe_Novo& e, const QString& nome)
{
    const std::map<QString, int> flags = {
        {"NFE_transferenciaICMS", e.NFE_transferenciaICMS},
        {"NFeEstorno", e.NFeEstorno},
        {"vNF_Frete", e.vNF_Frete},
        {"Estoque", e.Estoque},
        {"utiliza_registroc100", e.utiliza_registroc100},
        {"vObrigatorioTituloPagar", e.vObrigatorioTituloPagar},
        {"vRealizaApontamentoRetornoNotaRemessa", e.vRealizaApontamentoRetornoNotaRemessa},
        {"utilizaQuantidadeCaixa", e.utilizaQuantidadeCaixa},
        {"vNFE_Produtor_Rural", e.vNFE_Produtor_Rural},
        {"v_nf_importacao_cat108", e.v_nf_importacao_cat108 ? 1 : 0},
        {"obriga_ordem_compra", e.obriga_ordem_compra},
        {"v_atualiza_boletim", e.v_atualiza_boletim ? 1 : 0},
        {"valida_comissao", e.valida_comissao ? 1 : 0},
        {"valida_comissao_compra", e.valida_comissao_compra ? 1 : 0},
        {"solicita_boletim_ocorrencia", e.solicita_boletim_ocorrencia},
        {"FsolicitarBoletimOcorrencia", e.FsolicitarBoletimOcorrencia},
        {"contrato_despesa", e.contrato_despesa},
        {"v_credito_icms_ativo_permanente", e.v_credito_icms_ativo_permanente},
    };
    EXPECT_TRUE(flags.count(nome)) << nome.toStdString();
    return flags.count(nome) ? flags.at(nome) : -1;
}

// Each row creates a category with the columns given, opens a new editor on it and checks the
// listed effects. The first row, with no columns set, is the baseline that the others depart from.
TEST_P(CategoriaEntradaDb, EachColumnOfTheCategoryDrivesItsTabPanelFlagOrField)
{
    struct Caso {
        const char* flags;
        std::vector<EfeitoCategoria> efeitos;
    };
    // Some columns work together. LIVRO_FISCAL = 0 hides the tax tab, CONTA_DEBITO = 1 brings it
    // back with just the other taxes, and INCLUIR_ESC_PIS_COFINS = 1 shows the ICMS and IPI group
    // again. Likewise PORTARIA_CAT108_2013 is what turns the import flag on; IMPORTACAO alone
    // leaves it 0.
    const Caso casos[] = {
        {"",
         {{'H', "grpInformacoesfisco"}, {'H', "PnRecepcao"}, {'H', "TabSheetEquipamento"}, {'H', "TabInvoice"},
          {'H', "tsDocumentosRelacionados"}, {'H', "tbsTransporte"}, {'H', "TabSheetFrete"}, {'V', "TabSheetImpostos"},
          {'V', "GrIcmsIpi"}, {'H', "GrOutrosImpostos"}, {'V', "GroupBox1"}, {'H', "GroupBox6"}, {'H', "grd_RecepcaoFisica"},
          {'H', "lblUFDestino"}, {'H', "PnlContaCorrente"}, {'B', "v_atualiza_boletim", 1}, {'F', "IMPRIME_NOTA", 0},
          {'F', "ORIGEM", "M"}, {'E', "DBEdit3"}, {'E', "DBEdit4"}}},
        {"NOTA_TRANSFERENCIA_ICMS = 1", {{'V', "grpInformacoesfisco"}, {'B', "NFE_transferenciaICMS", 1}}},
        {"SOLICITA_NUMERO_RECEPCAO = 1", {{'V', "PnRecepcao"}}},
        {"ESTOQUE = 1", {{'B', "Estoque", 1}}},
        {"INFORMAR_EQUIPAMENTO_ITEM = 1", {{'V', "TabSheetEquipamento"}}},
        {"UTILIZA_INVOICE = 1", {{'V', "TabInvoice"}}},
        {"RELACIONAR_DOCUMENTOS = 1", {{'V', "tsDocumentosRelacionados"}}},
        {"LIVRO_FISCAL = 0", {{'H', "TabSheetImpostos"}}},
        {"LIVRO_FISCAL = 0, CONTA_DEBITO = 1", {{'V', "TabSheetImpostos"}, {'H', "GrIcmsIpi"}, {'V', "GrOutrosImpostos"}}},
        {"LIVRO_FISCAL = 0, CONTA_DEBITO = 1, INCLUIR_ESC_PIS_COFINS = 1", {{'V', "GrIcmsIpi"}}},
        {"FRETE = 1",
         {{'B', "vNF_Frete", 1}, {'F', "EH_FRETE", 1}, {'V', "lblUFDestino"}, {'V', "cbUFDestino"}, {'H', "TabSheetFrete"},
          {'V', "PnlTransporte"}, {'H', "lblPlaca"}, {'H', "DBEdit13"}, {'H', "b_modalidade"}}},
        {"REGISTRO_88_GRF = 1", {{'V', "tbsTransporte"}, {'H', "PnlQuantVol"}, {'V', "DBEdit13"}}},
        {"IMPORTACAO = 1", {{'V', "tbsTransporte"}, {'V', "PnlQuantVol"}, {'B', "v_nf_importacao_cat108", 0}}},
        {"IMPORTACAO = 1, PORTARIA_CAT108_2013 = 1", {{'B', "v_nf_importacao_cat108", 1}}},
        {"NFE_ESTORNO = 1", {{'B', "NFeEstorno", 1}, {'V', "tbsTransporte"}, {'V', "PnlQuantVol"}}},
        {"EFD_REGISTROC100 = 1", {{'B', "utiliza_registroc100", 1}}},
        {"OBRIGATORIO_TITULO_PAGAR = 1", {{'B', "vObrigatorioTituloPagar", 1}}},
        {"REALIZAR_APONTAMENTO_RET_REM = 1", {{'B', "vRealizaApontamentoRetornoNotaRemessa", 1}}},
        {"UTILIZA_QUANTIDADE_CAIXA = 1", {{'B', "utilizaQuantidadeCaixa", 1}}},
        {"CREDITO_CIAP = 1, EXIGE_OS_MNT_APLICACAO_DIRETA = 1",
         {{'F', "CREDITO_CIAP", 1}, {'F', "EXIGE_OS_MNT_APLICACAO_DIRETA", 1}}},
        {"POSSUI_RECEPCAO_FISICA = 1", {{'V', "grd_RecepcaoFisica"}}},
        {"POSSUI_RECEPCAO_MATERIAL = 1", {{'V', "grd_RecepcaoFisica"}}},
        {"OBRIGATORIO_ORDEM_COMPRA = 1", {{'B', "obriga_ordem_compra", 1}}},
        {"VALIDA_COMISSAO = 1", {{'V', "PnlContaCorrente"}, {'H', "Pnl_FechamentoComissaEntidade"}}},
        {"VALIDA_COMISSAO_COMPRA = 1", {{'H', "PnlContaCorrente"}, {'V', "Pnl_FechamentoComissaEntidade"}}},
        {"SOLICITAR_BOLETIM_OCORRENCIA = 1",
         {{'V', "GroupBox6"}, {'H', "GroupBox1"}, {'V', "grd_RecepcaoFisica"}, {'B', "solicita_boletim_ocorrencia", 1},
          {'B', "FsolicitarBoletimOcorrencia", 1}, {'E', "SpeedButton8"}, {'E', "SpeedButton9"}}},
        {"CONTRATO_DESPESA = 1", {{'V', "grbContratoDespesas"}, {'H', "gbCartaFrete"}, {'B', "contrato_despesa", 1}}},
        {"EXIGE_ORDEM_COMPRA_ANIMAIS = 1", {{'V', "groupOrdemCompraAnimais"}, {'H', "GroupBox1"}}},
        {"IMPRIME_NOTA_DEVOLUCAO = 1", {{'F', "IMPRIME_NOTA", 1}, {'B', "v_atualiza_boletim", 0}}},
        {"NOTA_COMPLEMENTO = 1", {{'V', "dbNFOrigem"}, {'V', "b_NF_Origem"}, {'V', "lblSerieOrigem"}, {'V', "dbSerieOrigem"}}},
        {"NFE_PRODUTOR_RURAL = 1", {{'B', "vNFE_Produtor_Rural", 1}, {'F', "ESPECIE", "NFPR"}, {'F', "SERIE", "920"}}},
    };
    // Category keys run up from 9230, one per row, so no row meets the columns of an earlier one.
    int codigo = 9230;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.flags);
        categoria(codigo, QString::fromLatin1(c.flags));
        TF_Nota_Entrada_Detalhe_Novo& e = novaCom(codigo);
        for (const EfeitoCategoria& ef : c.efeitos) {
            const QString nome = QString::fromLatin1(ef.nome);
            SCOPED_TRACE(ef.nome);
            switch (ef.tipo) {
            case 'V': EXPECT_TRUE(visivel(nome)); break;
            case 'H': EXPECT_FALSE(visivel(nome)); break;
            case 'E': EXPECT_TRUE(habilitado(nome)); break;
            case 'D': EXPECT_FALSE(habilitado(nome)); break;
            // Compared as text, so one table can hold both numbers and strings whatever type the
            // database gives the field.
            case 'F': EXPECT_EQ(campo(ef.nome).toString(), ef.valor.toString()); break;
            case 'B': EXPECT_EQ(flagEditorCategoria(e, nome), ef.valor.toInt()); break;
            }
        }
        // Without the cancel and the release, the next row would find this editor and its unsaved
        // invoice still open.
        e.MainTable->cancel();
        liberaForm();
        ++codigo;
    }
}

// The invoice first gets 125.5 in each amount under a plain category, so the zeros that follow can
// come only from the change of category.
TEST_P(CategoriaEntradaDb, AnAssetIcmsCreditZeroesAndLocksTheValuesAndTheDueDateCommands)
{
    categoria(9240, "CREDITO_ICMS_ATIVO_PERMANENTE = 1");
    categoria(9241, "");
    const char* valores[] = {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"};
    const char* edits[] = {"DBEdit7", "DBEdit8", "DBEdit9", "DBEdit29", "DBEdit10"};
    // The first three are buttons and the others the matching menu actions; habilitado() handles
    // both kinds.
    const char* comandos[] = {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "Adiciona2", "Modifica2", "Exclui2"};
    TF_Nota_Entrada_Detalhe_Novo& e = novaCom(9241);
    for (const char* v : valores)
        e.MainTable->fieldByName(QString::fromLatin1(v)).setAsFloat(125.5);
    e.MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9240);
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_EQ(e.v_credito_icms_ativo_permanente, 1);
    for (const char* v : valores)
        EXPECT_EQ(campo(v).toDouble(), 0.0) << v;
    for (const char* n : edits)
        EXPECT_FALSE(habilitado(QString::fromLatin1(n))) << n;
    for (const char* n : comandos)
        EXPECT_FALSE(habilitado(QString::fromLatin1(n))) << n;
    // Viewing a payable title stays possible, since just the commands that change due dates are
    // locked.
    EXPECT_TRUE(habilitado(QStringLiteral("view_Titulo_Pagar")));

    // back to a category without the credit: unlocked
    e.MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9241);
    e.DBEdit28Exit(e.DBEdit28);
    for (const char* n : edits)
        EXPECT_TRUE(habilitado(QString::fromLatin1(n))) << n;
    for (const char* n : comandos)
        EXPECT_TRUE(habilitado(QString::fromLatin1(n))) << n;
}

// Both parties are filled in beforehand, which shows that the category empties the one it does not
// use. A return keeps client 201 and points the code field and its label at the client; the plain
// category does the reverse.
TEST_P(CategoriaEntradaDb, TheCategoryDecidesTheParty)
{
    categoria(9242, "DEVOLUCAO = 1");
    categoria(9243, "");
    TF_Nota_Entrada_Detalhe_Novo& e = novaCom(9243);
    e.MainTable->fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
    e.MainTable->fieldByName("CODIGO_CLIENTE").setAsFloat(201);
    e.MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9242);
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_TRUE(campo("CODIGO_FORNECEDOR").isNull());
    EXPECT_EQ(campo("CODIGO_CLIENTE").toInt(), 201);
    EXPECT_EQ(e.Label1->text().toStdString(), "Cliente");
    EXPECT_EQ(e.DBEdit1->dataField().toStdString(), "CODIGO_CLIENTE");

    // The supplier was emptied by the return, so it is typed again before the way back is tested.
    e.MainTable->fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
    e.MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9243);
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_TRUE(campo("CODIGO_CLIENTE").isNull());
    EXPECT_EQ(campo("CODIGO_FORNECEDOR").toInt(), 101);
    EXPECT_EQ(e.Label1->text().toStdString(), "Fornecedor");
}

TEST_P(CategoriaEntradaDb, AComplementCategoryShowsTheOriginAndAnotherEmptiesIt)
{
    categoria(9244, "NOTA_COMPLEMENTO = 1");
    categoria(9245, "");
    TF_Nota_Entrada_Detalhe_Novo& e = novaCom(9244);
    EXPECT_TRUE(visivel(QStringLiteral("lblNFOrigem")));
    // The row carries the mark of a complement category as well, apart from the controls being
    // shown.
    EXPECT_EQ(campo("CATEGORIA_NOTA_COMPLEMENTO").toInt(), 1);
    e.MainTable->fieldByName("NOTA_COMPLEMENTO").setAsFloat(321);
    e.MainTable->fieldByName("SERIE_COMPLEMENTO").setAsString(QStringLiteral("2"));
    // Applying the same category again must not empty the origin already typed; only leaving for a
    // category that is no complement does.
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_EQ(campo("NOTA_COMPLEMENTO").toInt(), 321);   // kept while the category is a complement

    e.MainTable->fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9245);
    e.DBEdit28Exit(e.DBEdit28);
    for (const char* n : {"lblNFOrigem", "dbNFOrigem", "b_NF_Origem", "lblSerieOrigem", "dbSerieOrigem"})
        EXPECT_FALSE(visivel(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(campo("NOTA_COMPLEMENTO").isNull());
    EXPECT_TRUE(campo("SERIE_COMPLEMENTO").isNull());
}

TEST_P(CategoriaEntradaDb, ModelAndRuralProducerDefaultsOfANewInvoice)
{
    // Default series "1" with format "000" must reach the invoice as "001".
    exec("UPDATE KAVRO_FIS.MODELO_DOCUMENTO_EFD SET SERIE_PADRAO = '1', FORMATO_SERIE = '000', ESPECIE_PADRAO = 'NF' "
         "WHERE ID_MODELO_DOCUMENTO_EFD = 3");
    categoria(9246, "NFE_PRODUTOR_RURAL = 1");
    // Category 1 is pointed at another model, so the first case expects 55 and NFe while the two
    // others expect 01.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    struct Caso {
        const char* nome;
        int categoria;
        const char* modelo, *especie, *serie;
    };
    // The rural producer's species and series come from the company's parameters and win over the
    // model's NF and 001. The null series of the first case means that it is not checked.
    const Caso casos[] = {
        {"model 55", 1, "55", "NFe", nullptr},
        {"model 01 with its defaults", 9230, "01", "NF", "001"},
        {"rural producer", 9246, "01", "NFPR", "920"},
    };
    categoria(9230, "");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_Nota_Entrada_Detalhe_Novo& e = novaCom(c.categoria);
        EXPECT_EQ(campo("CODIGO_MODELO_DOCUMENTO").toString().toStdString(), c.modelo);
        EXPECT_EQ(campo("ESPECIE").toString().toStdString(), c.especie);
        if (c.serie) {
            EXPECT_EQ(campo("SERIE").toString().toStdString(), c.serie);
        }
        // The editor also keeps the model code last applied, and it must match the row.
        EXPECT_EQ(e.v_codigo_modelo_documento_old.toStdString(), c.modelo);
        e.MainTable->cancel();
        liberaForm();
    }
}

TEST_P(CategoriaEntradaDb, OwnNumberingTakesTheNumberOfItsKind)
{
    // Counters set far apart show by the number alone which one was used: 100 gives 101, 200 gives
    // 201 and 300 gives 301.
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'NE', 100)");
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'NEP', 200)");
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'DS', 300)");
    categoria(9247, "IMPRIME_NOTA_DEVOLUCAO = 1");
    categoria(9248, "IMPRIME_NOTA_DEVOLUCAO = 1, DEVOLUCAO = 1");
    categoria(9249, "IMPRIME_NOTA_DEVOLUCAO = 1, NFE_PRODUTOR_RURAL = 1");
    struct Caso {
        const char* nome;
        int categoria;
        int numero;
        const char* especie, *serie;
    };
    // A plain printed category counts under NE, a return under DS and a rural producer under NEP,
    // each with the species and series of its kind.
    const Caso casos[] = {
        {"NE", 9247, 101, "NFMP", "7"},
        {"DS", 9248, 301, "NFD", "8"},
        {"NEP", 9249, 201, "NFPR", "920"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The second argument switches utiliza_nfe on, so the number is proposed by the company.
        TF_Nota_Entrada_Detalhe_Novo& e = novaCom(c.categoria, 1);
        EXPECT_EQ(campo("NOTA_ENTRADA").toInt(), c.numero);
        EXPECT_EQ(campo("ORIGEM").toString().toStdString(), "D");
        EXPECT_EQ(campo("ESPECIE").toString().toStdString(), c.especie);
        EXPECT_EQ(campo("SERIE").toString().toStdString(), c.serie);
        // Once the company numbers the invoice, these fields must be closed to typing.
        for (const char* n : {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit25", "DBEdit30"})
            EXPECT_FALSE(habilitado(QString::fromLatin1(n))) << n;
        e.MainTable->cancel();
        liberaForm();
    }
}

TEST_P(CategoriaEntradaDb, TheSearchClearsTheRequesterEvenWhenCancelled)
{
    categoria(9250, "UTILIZA_INVOICE = 1");
    TF_Nota_Entrada_Detalhe_Novo& e = novaCom(1);
    // Handed out from the front: the first search is cancelled, the second picks 9250.
    std::vector<QVariant> respostas = {QVariant(), 9250};
    QString sql;
    e.pesquisaNota = [&](const inbound::PedidoPesquisaNota& p) {
        sql = p.sql;
        EXPECT_EQ(p.colunaResultado, 2);
        const QVariant r = respostas.front();
        respostas.erase(respostas.begin());
        return r;
    };
    e.DBEdit28->setEnabled(true);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        // Filled in again on each pass, so that the cancelled search and the successful one both
        // have a requester to clear.
        e.MainTable->fieldByName("CODIGO_FUNCIONARIO").setAsFloat(77);
        e.b_categoriaClick(e.b_categoria);
        EXPECT_TRUE(campo("CODIGO_FUNCIONARIO").isNull());
    }
    EXPECT_TRUE(sql.contains("ATIVA = 1"));
    EXPECT_EQ(campo("SEQUENCIAL_CATEGORIA_ENTRADA").toInt(), 9250);
    EXPECT_EQ(campo("NOME_CATEGORIA").toString().toStdString(), "CATEGORIA 9250");
    EXPECT_TRUE(visivel(QStringLiteral("TabInvoice")));
    // The lambda refers to variables of this test, so it is taken off the editor before they go
    // out of scope.
    e.pesquisaNota = nullptr;
}

TEST_P(CategoriaEntradaDb, ASavedInvoiceEditedWithoutChangingItsCategoryKeepsItsNameAndTakesEveryFlag)
{
    categoria(9251, "UTILIZA_INVOICE = 1, ESTOQUE = 1");
    categoria(9252, "");
    test::Nota n;
    n.categoria = 9251;
    n.numero = 9251;
    const int chave = insereNota(n);
    inbound::TF_Nota_Entrada_Novo& f = abre();
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
    TF_Nota_Entrada_Detalhe_Novo& e = ed();
    e.MainTable = &f.Q_Nota_Entrada;
    f.Q_Nota_Entrada.edit();
    // A name unlike the category's own shows whether the handler overwrites it, and the flag
    // zeroed below shows whether it applies the flags again. With the category unchanged, the name
    // must stay and the flag must return to 1.
    f.Q_Nota_Entrada.fieldByName("NOME_CATEGORIA").setAsString(QStringLiteral("COMO GRAVADA"));
    e.Estoque = 0;
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_EQ(campo("NOME_CATEGORIA").toString().toStdString(), "COMO GRAVADA");
    EXPECT_EQ(e.Estoque, 1);
    EXPECT_TRUE(visivel(QStringLiteral("TabInvoice")));

    // Once the category really changes, the name is taken from it and the earlier flags and tab
    // are undone.
    f.Q_Nota_Entrada.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(9252);
    e.DBEdit28Exit(e.DBEdit28);
    EXPECT_EQ(campo("NOME_CATEGORIA").toString().toStdString(), "CATEGORIA 9252");
    EXPECT_EQ(e.Estoque, 0);
    EXPECT_FALSE(visivel(QStringLiteral("TabInvoice")));
    f.Q_Nota_Entrada.cancel();
}

// A return the company numbers itself: the editor proposes one more than the highest number used;
// two invoices proposed the same number are stored with two.
TEST_P(CategoriaEntradaDb, TwoReturnsProposedTheSameNumberAreStoredWithTwo)
{
    categoria(9253, "DEVOLUCAO = 1, IMPRIME_NOTA_DEVOLUCAO = 1");
    // The company controls its own numbering here but without NF-e, so the proposal comes from the
    // invoices already issued.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0");
    // outbound invoices of the species and series; the own counter has not reached them. Those of
    // another species or series, or of another company, number apart.
    const char* saidas[] = {"(9254, 1, 'NFMP', '7', 1)", "(9255, 2, 'NFMP', '7', 1)", "(9256, 10, 'NFMP', '7', 1)",
                            "(9440, 50, 'NFe', '7', 1)", "(9441, 60, 'NFMP', '8', 1)", "(9442, 70, 'NFMP', '7', 2)"};
    // For company 1, species NFMP and series 7 the highest number is 10, so the proposal is 11.
    // The 50, 60 and 70 differ in species, series or company and must not count.
    for (const char* s : saidas)
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ESPECIE, SERIE, CODIGO_EMPRESA) "
                            "VALUES %1")
                 .arg(QLatin1String(s)));
    // A second connection plays the other user, who reads a proposal before the first one has
    // saved.
    db::Database outra = database().openAnother(QStringLiteral("outra_devolucao"));
    // Closes the named connection when the test ends, also when it leaves early.
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("outra_devolucao")); }};
    // the other user's proposal, read before this one saves
    const double propostaOutra = inbound::proximoNumeroDevolucao(outra, 1, QStringLiteral("NFMP"), QStringLiteral("7"));
    EXPECT_EQ(propostaOutra, 11);
    EXPECT_TRUE(inbound::numeroDevolucaoUsado(db(), 1, QStringLiteral("NFMP"), QStringLiteral("7"), 10, 0));
    // 50 exists in series 7, but under species NFe, so it is free for NFMP.
    EXPECT_FALSE(inbound::numeroDevolucaoUsado(db(), 1, QStringLiteral("NFMP"), QStringLiteral("7"), 50, 0));

    QList<int> gravados;
    for (int usuario = 0; usuario < 2; ++usuario) {
        SCOPED_TRACE(usuario);
        editor = test::EditorDeTeste();
        editor.cliente = true;
        TF_Nota_Entrada_Detalhe_Novo& e = novaCom(9253);
        db::Query& q = *e.MainTable;
        // The number is emptied and the category applied again, so that the editor proposes one
        // for this row.
        q.fieldByName("NOTA_ENTRADA").setValue(QVariant());
        e.DBEdit28Exit(e.DBEdit28);
        // The first user keeps the proposed 11. The second is given the stale 11 read before that
        // save, so its own save has to notice that the number is taken and move on to 12.
        if (usuario == 0)
            EXPECT_EQ(q.fieldByName("NOTA_ENTRADA").asFloat(), 11);
        else
            q.fieldByName("NOTA_ENTRADA").setAsFloat(propostaOutra);
        EXPECT_EQ(q.fieldByName("SERIE").asString().toStdString(), "7");
        EXPECT_EQ(q.fieldByName("ESPECIE").asString().toStdString(), "NFMP");
        q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
        {
            // Posting and applying share one transaction. The dataset's pending changes are
            // confirmed after the commit, so a save that fails before it would still have them to
            // apply.
            db::Transaction gravacao(db());
            q.post();
            q.applyUpdates();
            gravacao.commit();
            q.commitUpdates();
        }
        // Read from the row after the save, where the number taken again must show as well.
        gravados << q.fieldByName("NOTA_ENTRADA").asInteger();
        liberaForm();
    }
    EXPECT_EQ(gravados, (QList<int>{11, 12}));
}

} // namespace

KAVRO_DB_TEST_SUITE(CategoriaEntradaDb);
