/*
 * Builds and runs the form in which a title's payment-modality row is edited. The constructor
 * creates the widgets and connects their events once. Each show then binds the detail form's
 * modality dataset, chooses the bank pages, fills or clears supplier and PIX columns, and applies
 * the locks last, so that no earlier step of the show undoes them. Saving puts the row through PIX
 * and bank rules before the inherited save, and a rule stops it by throwing Abort. The row and the
 * title belong to the detail form, and this form reaches both through detalhe_.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/gbCobranca.h"
#include "banking/register/ICadastroBancos.h"
#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/ModalidadeFornecedor.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

// The GPS payment codes with the kind of identifier each takes. The four descriptions below are the
// guide's; for the other codes the code stands as its description and the kind is left empty.
struct CodigoGps {
    const char* codigo;
    const char* descricao;
    const char* tipo;
};

QString sqlTipoDocUnbModalidade()
{
    // Looked up by code while the loop walks codigos, so an entry here has no effect unless its
    // code is also listed there.
    static const CodigoGps conhecidos[] = {
        {"1007", "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
        {"2100", "Empresas em Geral CNPJ", "3"},
        {"2208", "Empresas em Geral CEI", "6"},
        {"6009", "Pagamento de Dívida Ativa Débito - Referência (Preenchimento exclusivo pelo INSS)", "2"}};
    static const char* const codigos[] = {
        "1007", "1104", "1120", "1147", "1201", "1406", "1457", "1503", "1554", "1600", "1651", "1708", "2003", "2011", "2020", "2100",
        "2119", "2208", "2216", "2305", "2321", "2402", "2429", "2437", "2445", "2500", "2607", "2615", "2631", "2640", "2658", "2682",
        "2704", "2712", "2801", "2810", "2909", "2917", "3000", "3107", "3204", "4006", "4103", "4200", "4308", "4316", "5037", "5045",
        "5053", "5061", "5088", "5096", "5100", "5118", "5126", "5134", "6009", "6106", "6203", "6300", "6408", "6432", "6440", "6459",
        "6467", "8001", "8109", "8133", "8141", "8150", "8168", "8176", "8206", "8257", "9008", "9016"};
    QStringList ramos;
    bool primeiro = true;
    for (const char* c : codigos) {
        QString descricao = QLatin1String(c);
        // Codes without a known kind still need a typed NULL, so that the column stays a character
        // column across the branches of the UNION.
        QString tipo = QStringLiteral("CAST(NULL AS VARCHAR(1))");
        for (const CodigoGps& k : conhecidos)
            if (qstrcmp(k.codigo, c) == 0) {
                // The descriptions carry accents and are decoded as UTF-8; the codes are plain
                // digits, for which Latin-1 is enough.
                descricao = QString::fromUtf8(k.descricao);
                tipo = QStringLiteral("'%1'").arg(QLatin1String(k.tipo));
            }
        // All four values go in through one arg call, so a percent sign inside a description could
        // not be taken for a later placeholder. Code 1104, for example, yields '1104' as both code
        // and description, with the NULL kind. The marker comment goes into the first branch
        // alone.
        ramos << QStringLiteral("SELECT%1 '%2' \"Código\", '%3' \"Descrição\", %4 \"Tipo documento\" FROM DUAL")
                     .arg(primeiro ? QStringLiteral(" /*PRG #6018 */") : QString(), QLatin1String(c), descricao, tipo);
        primeiro = false;
    }
    // Column 3 is the document kind, not the description. Oracle puts NULL last in ascending
    // order, so the described codes lead the list as 6009 (2), 2100 (3), 2208 (6) and 1007 (7),
    // and the rest follow in no set order.
    return ramos.join(QStringLiteral("\nUNION ALL\n")) + QStringLiteral("\nORDER BY 3");
}

QString sqlFilialCitiBankModalidade()
{
    static const char* const filiais[][2] = {{"001", "SÃO PAULO"},      {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"},
                                             {"006", "RECIFE"},         {"007", "SALVADOR"},       {"008", "BRASILIA"},
                                             {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},       {"011", "PORTO ALEGRE"},
                                             {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    // The list itself tells which branch is first: isEmpty is evaluated before the new branch is
    // appended, so the marker goes into branch 001 alone.
    QStringList ramos;
    for (const auto& f : filiais)
        ramos << QStringLiteral("SELECT%1 '%2' \"Código\", '%3' \"Filial\" FROM DUAL")
                     .arg(ramos.isEmpty() ? QStringLiteral(" /*PRG #6018 */") : QString(), QLatin1String(f[0]), QString::fromUtf8(f[1]));
    return ramos.join(QStringLiteral("\nUNION ALL\n"));
}

QString sqlBoletoModalidade()
{
    // Gives one row of NULLs whose casts match the names and sizes of Q_Grid's fields (100, 100
    // and 60); change the two together.
    return QStringLiteral("SELECT /*PRG #6018 */ CAST(NULL AS VARCHAR(100)) DESCRICAO_CAMPO, CAST(NULL AS VARCHAR(100)) VALOR_CAMPO,"
                          " CAST(NULL AS VARCHAR(60)) NOME_CAMPO FROM DUAL");
}

// The columns whose editors a favoured party of the title's own makes read-only.
const QStringList& colunasFavorecidoProprio()
{
    // Compared with each edit's data field ignoring case. The person type is absent because a
    // radio group edits it, and bloqueiaFavorecido locks that separately.
    static const QStringList c = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                  "DIGITO_CONTA_FORNECEDOR", "RAZAO_SOCIAL_FAVORECIDO", "CONTA_CORRENTE_FORNECEDOR",
                                  "CNPJ_CPF_FAVORECIDO"};
    return c;
}

} // namespace

// detalhe_ is set before montaTela runs, which needs it to bind DBEdit2. The form variable is
// assigned last, so it never points to a form whose widgets are still being built.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(TF_Titulo_Pagar_Detalhe* detalhe)
    : framework::TF_DetailGrid2(detalhe), detalhe_(detalhe)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    setWindowTitle(QStringLiteral("Modalidade de Pagamento"));
    montaTela();
    F_Titulo_Pagar_Detalhe_Modalidade = this;
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade()
{
    // A later instance may have taken over the form variable; clearing it unconditionally would
    // lose the pointer to that live form.
    if (F_Titulo_Pagar_Detalhe_Modalidade == this)
        F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

// Runs once, from the constructor. PageControl1 has to exist before the calls that build and wire
// its pages, and the datasets are only described here, not opened.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaTela()
{
    auto* principal = new QVBoxLayout(clientArea());
    auto* cabecalho = new QFormLayout;
    principal->addLayout(cabecalho);
    DBEdit2 = new framework::TDBEdit;
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(&detalhe_->DS_Titulo_Modalidade);
    DBEdit2->setDataField(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
    auto* banco = new QHBoxLayout;
    banco->addWidget(DBEdit2);
    SpeedButton6 = new QToolButton;
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setText(QStringLiteral("..."));
    SpeedButton6->setToolTip(QStringLiteral("Pesquisa Banco"));
    banco->addWidget(SpeedButton6);
    SpeedButton7 = new QToolButton;
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("+"));
    SpeedButton7->setToolTip(QStringLiteral("Cadastrar Bancos"));
    banco->addWidget(SpeedButton7);
    cabecalho->addRow(QStringLiteral("Banco"), banco);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    principal->addWidget(PageControl1, 1);
    montaPaginasBanco();
    ligaPaginasTributo();
    ligaCamposBanco();
    montaGradesCampoBoleto();
    montaLeitorCodBar();
    // Connected after the pages are built, because QTabWidget emits currentChanged when its first
    // page is added, and the page rules would then run on a half-built form.
    ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
    B_AtualizaCadForn = addToolButton(QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"),
                                      QStringLiteral("Atualiza banco, agência e conta no cadastro do fornecedor"));
    ui::connectGuarded(B_AtualizaCadForn, &QToolButton::clicked, this, [this] { B_AtualizaCadFornClick(B_AtualizaCadForn); });

    Q_EmpresaLocal.setObjectName(QStringLiteral("Q_EmpresaLocal"));
    Q_EmpresaLocal.sql() << "SELECT /*PRG #6018 */ cgc, razao_social, tipo_pessoa FROM kavro_fis.empresa"
                         << " WHERE codigo_empresa = :codigo_empresa";
    Q_EmpresaLocal.paramByName(QStringLiteral("codigo_empresa")).setDataType(db::FieldType::Float);
    Q_Grid.setObjectName(QStringLiteral("Q_Grid"));
    Q_Grid.addField(QStringLiteral("DESCRICAO_CAMPO"), db::FieldType::String, 100);
    Q_Grid.addField(QStringLiteral("VALOR_CAMPO"), db::FieldType::String, 100);
    Q_Grid.addField(QStringLiteral("NOME_CAMPO"), db::FieldType::String, 60);
    // the grid holds the fields of the row's bar-code type; the user never adds a line
    Q_Grid.beforeInsert = [this](db::Query&) {
        if (!gridMontando_)
            throw Abort();
    };
    // The copy runs on both sides of a move: here while the line being left is still current, and
    // in afterScroll for the line arrived at. gridMontando_ keeps both quiet while the grid is
    // being built or walked by code.
    Q_Grid.beforeScroll = [this](db::Query&) {
        if (!gridMontando_)
            SetaValorCampoBoleto(false);
    };
    Q_Grid.afterScroll = [this](db::Query&) {
        if (!gridMontando_)
            SetaValorCampoBoleto(false);
    };
    resize(820, 620);
}

// May be null when the detail form has no main table, so callers test it before reading a field;
// modalidades returns a reference and needs no such test.
db::Query* TF_Titulo_Pagar_Detalhe_Modalidade::titulo() const { return detalhe_->MainTable; }

db::Query& TF_Titulo_Pagar_Detalhe_Modalidade::modalidades() const { return detalhe_->Q_Titulo_Modalidade; }

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    SQL_TipoDocUnb = sqlTipoDocUnbModalidade();
    SQL_FilialCitiBank = sqlFilialCitiBankModalidade();
    SQL_Boleto = sqlBoletoModalidade();
}

// The numbered steps depend on their order. The Pagfor layout is read before the pages are shown
// because it selects among them, the supplier's account is filled in before the PIX step that may
// clear it, and the locks follow the steps that enable buttons.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(QObject* Sender)
{
    db::Query& m = modalidades();
    db::Query* t = titulo();
    // Without a list form the show counts as a normal one, not as a return.
    const bool devolucao = detalhe_->lista && detalhe_->lista->utiliza_devolucao == 1;
    // each show cuts by the bar-code configuration as it is read from now on
    configuracaoCodBar_.esquece();
    // 1
    FirstTabField = DBEdit2;
    // Set before the inherited FormShow, so that the base class already finds this show's dataset.
    MainTable = &m;
    B_Novo->setEnabled(!devolucao);
    // 2
    if (m.state() == db::DatasetState::Edit)
        leiaute_pagfor = textoModalidade(m, "LEIAUTE_PAGFOR");
    // 3
    escondePainelPagadorItau();
    MostraTabBanco();
    TF_DetailGrid2::FormShow(Sender);
    // The form outlives a show, so the lines built for the previous row's bar-code type are
    // dropped.
    Q_Grid.close();
    // 4
    const QString modalidade = textoModalidade(m, "MODALIDADE_PAGAMENTO");
    const bool pix = modalidade == QLatin1String("45") || modalidade == QLatin1String("47");
    // Showing a row raises no focus exit, so the supplier-bank exit is called by hand. PIX rows
    // (45 and 47) and rows without a supplier bank skip it.
    if (!pix && !textoModalidade(m, "CODIGO_BANCO_FORNECEDOR").isEmpty())
        DBEdit19Exit(nullptr);
    // 5, 6
    limpaEntradasCodigoBarra();
    escolhePaginasInternas();
    aplicaFormaLancamentoBrasil();
    configuraAbasBanco();
    // 7: the supplier's account where the new row has none
    if (m.state() == db::DatasetState::Insert && t && t->active()) {
        const QVariant fornecedor = t->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
        // Fills one column from the supplier's record, and only when it is empty, so an account
        // already on the row is kept. A column missing from the dataset is passed over.
        const auto preenche = [&](const char* coluna, db::SqlFragment origem) {
            db::Field* f = m.findField(QLatin1String(coluna));
            if (!f || !f->asString().isEmpty())
                return;
            // Each column has its own try, so one failed look-up does not stop the remaining ones.
            try {
                f->setValue(core::buscaCampo("KAVRO_MAT.Fornecedor", origem, "Codigo_Fornecedor", "", fornecedor));
            } catch (const std::exception&) {
                // a look-up that fails leaves the column empty
            }
        };
        // The first name is the row's column and the second the supplier table's; they differ for
        // all but the account number.
        preenche("codigo_banco_fornecedor", "codigo_banco");
        preenche("conta_corrente_fornecedor", "conta_corrente_fornecedor");
        preenche("digito_conta_fornecedor", "digito_conta_corrente");
        preenche("codigo_agencia_fornecedor", "codigo_agencia");
        preenche("digito_agencia_fornecedor", "digito_agencia");
    }
    // 8: a PIX row pays to its key; bank 41's "Dados Bancários" key pays to the account itself
    const bool contaDoPix = textoModalidade(m, "CODIGO_BANCO_MODALIDADE") == QLatin1String("41")
        && textoModalidade(m, "TIPO_CHAVE") == QLatin1String("05");
    // Modality 45 is handled on insert and edit, 47 on edit alone, so a newly inserted 47 row
    // keeps the account step 7 gave it. With 45, bank 41 and key type 05 the account stays and
    // only PIX_QRCODE is cleared.
    if (m.editing() && (modalidade == QLatin1String("45") || (modalidade == QLatin1String("47") && m.state() == db::DatasetState::Edit))) {
        if (!contaDoPix)
            for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                  "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
                if (db::Field* f = m.findField(QLatin1String(c)))
                    f->clear();
        // The two PIX forms exclude each other: 45 keeps the key and drops the QR code, 47 keeps
        // the QR code and drops the key type and key.
        const QStringList pixLimpos = modalidade == QLatin1String("45") ? QStringList{QStringLiteral("PIX_QRCODE")}
                                                                         : QStringList{QStringLiteral("TIPO_CHAVE"), QStringLiteral("CHAVE_PIX")};
        for (const QString& c : pixLimpos)
            if (db::Field* f = m.findField(c))
                f->clear();
    }
    // 9
    const double favorecido = t && t->active() ? t->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asFloat() : 0;
    // A favoured party on the title turns off the copy of the row's data to the supplier's record.
    // No active title counts as no favoured party.
    B_AtualizaCadForn->setEnabled(favorecido == 0);
    // 10
    abreLeitorCodBar();
    // 11
    if (detalhe_->v_nota_entrada_fechado == 1)
        bloqueiaNotaFechada();
    // 12
    if (favorecido > 0)
        bloqueiaFavorecido();
    // 13
    NovoCodBanco = m.active() ? m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() : 0;
}

// Must follow the steps that enable B_Novo and B_AtualizaCadForn, which would otherwise switch
// them on again for a closed invoice.
void TF_Titulo_Pagar_Detalhe_Modalidade::bloqueiaNotaFechada()
{
    framework::habilitaControles(PageControl1, false);
    DBEdit2->setEnabled(false);
    // the paying bank's search and register buttons, wherever their pages put them
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // Buttons are recognised by their visible texts, which must stay equal to those set where
        // the buttons are made. SpeedButton6 and SpeedButton7 are caught this way too, through
        // their tooltips.
        const QString dica = b->toolTip();
        if (dica == QLatin1String("Pesquisa Banco") || dica == QLatin1String("Cadastrar Bancos") || b->text() == QLatin1String("Cadastrar Bancos"))
            b->setEnabled(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(B_Novo), static_cast<QWidget*>(B_Grava), static_cast<QWidget*>(B_AtualizaCadForn)})
        w->setEnabled(false);
    if (auto* leitor = findChild<QWidget*>(QStringLiteral("B_Leitor")))
        leitor->setEnabled(false);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::bloqueiaFavorecido()
{
    // Supplier-bank search buttons are marked by a dynamic property; a button without it reads as
    // false and stays enabled.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->property("pesquisaBancoFornecedor").toBool())
            b->setEnabled(false);
    for (framework::TDBEdit* e : findChildren<framework::TDBEdit*>()) {
        if (colunasFavorecidoProprio().contains(e->dataField(), Qt::CaseInsensitive))
            e->setReadOnly(true);
        // Tests the edit's state rather than the column list, so edits that were read-only for
        // another reason get the grey background as well.
        if (e->isReadOnly()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
            e->setPalette(p);
        }
    }
    for (framework::TDBRadioGroup* g : findChildren<framework::TDBRadioGroup*>()) {
        if (g->dataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) != 0)
            continue;
        // QRadioButton has no read-only state. Ignoring the mouse and refusing focus blocks clicks
        // and keys, while the chosen item keeps its normal look instead of being greyed out.
        g->setProperty("readOnly", true);
        for (QRadioButton* r : g->findChildren<QRadioButton*>()) {
            r->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            r->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava()
{
    // A result that tests true is a refusal: its box is shown and Abort leaves before the
    // inherited save is reached.
    if (ResultadoModalidade r = regrasGravacaoBanrisul(modalidades())) {
        mostraRecusaModalidade(*r, legendaOpcaoNaoDisponivel());
        throw Abort();
    }
    TF_DetailGrid2::Grava();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(QObject* Sender)
{
    db::Query& m = modalidades();
    // The key's exit check is run by hand, so that a key still being typed is handled before the
    // save; an exception from it ends the click with nothing saved.
    if (textoModalidade(m, "MODALIDADE_PAGAMENTO") == QLatin1String("45"))
        DBM_chave_pixExit(nullptr);
    // In return mode the PIX exit runs whatever the modality, the row is saved here in its own
    // transaction, and the form closes without going through the inherited click.
    if (detalhe_->lista && detalhe_->lista->utiliza_devolucao == 1) {
        DBM_chave_pixExit(nullptr);
        framework::gravaEmTransacao(m, {}, [&m] { m.edit(); });
        close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(QObject* /*Sender*/)
{
    ui::Message pergunta;
    pergunta.kind = ui::MessageKind::Information;
    pergunta.text = QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?");
    pergunta.buttons = {ui::Button::Yes, ui::Button::No};
    // Any answer other than Yes, including a dismissed box, leaves the supplier's record
    // untouched.
    if (ui::dialogs().show(pergunta) != ui::Button::Yes)
        return;
    try {
        db::Query& m = modalidades();
        // The row decides what is written: either its PIX key, after the key's exit check, or its
        // bank account. Without a title the supplier code is passed as an empty QVariant.
        if (atualizaChavePixFornecedor(m)) {
            DBM_chave_pixExit(nullptr);
            db::Query* t = titulo();
            gravaChavePixFornecedor(m, t ? t->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value() : QVariant());
        } else {
            atualizaContaFornecedor();
        }
    } catch (const Abort&) {
        // Abort passes through unchanged, so a refusal is not followed by the general failure box.
        // Other standard exceptions show that box and are then turned into Abort.
        throw;
    } catch (const std::exception&) {
        ui::dialogs().warning(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"));
        throw Abort();
    }
}

// Errors are left to the caller; the success box appears only once the write has returned.
void TF_Titulo_Pagar_Detalhe_Modalidade::atualizaContaFornecedor()
{
    db::Query* t = titulo();
    gravaContaFornecedor(modalidades(), t ? t->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value() : QVariant());
    ui::dialogs().warning(QStringLiteral("Dados atualizados!"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::cadBancoClick(QObject* /*Sender*/) { banking::cadastro::abreCadastroBancos(this); }

// The page index is ignored: a page change reruns the same rules the show applies at the end of
// step 6.
void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change(int /*indice*/) { configuraAbasBanco(); }

double TF_Titulo_Pagar_Detalhe_Modalidade::tipoCodBarPadrao(const QVariant& codigoBanco) { return tipoCodBarPadraoBanco(codigoBanco); }

void TF_Titulo_Pagar_Detalhe_Modalidade::linhaDigitavelParaCodigoBarra(const QString& linha, QString& codigoBarra)
{
    codigoBarra = banking::CodigoBarraDaLinhaDigitavel(linha);
}

} // namespace kavro::payables
