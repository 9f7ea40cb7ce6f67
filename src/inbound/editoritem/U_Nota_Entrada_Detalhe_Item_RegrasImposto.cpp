/*
 * Builds and fills the window that shows one ICMS, one IPI and one PIS/COFINS rule side by side,
 * each as a two-column grid of captions and values. The row tables drive both halves of the work:
 * the constructor makes one grid row per entry, and FormShow later writes the values by the same
 * index. ChamaTela stores the three ids and runs the dialog; the show event then reopens the
 * queries with those ids and fills the grids. The queries are closed once the dialog returns,
 * while the SQL stays in place, so the same window can be shown again with other ids.
 */
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "inbound/editoritem/FabricaItemNota.h"

#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {
namespace {

using F = LinhaGradeRegra::Formato;

// Row i of the grid stands for linhas[i], and preenche depends on that, so both must receive the
// same table. The group box becomes the parent of the grid and owns its layout, so nothing here
// needs deleting.
QTableWidget* criaGrade(QGroupBox* grupo, const char* nome, const std::vector<LinhaGradeRegra>& linhas)
{
    auto* g = new QTableWidget(int(linhas.size()), 2, grupo);
    g->setObjectName(QString::fromLatin1(nome));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // The caption column keeps its 150 pixels and the value column takes the rest when FormResize
    // changes the box width.
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setColumnWidth(0, 150);
    for (int i = 0; i < int(linhas.size()); ++i) {
        g->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(linhas[size_t(i)].titulo)));
        // The empty value cell has to exist from the start: QTableWidget returns null for a cell
        // never set, and preenche calls setText on it directly.
        g->setItem(i, 1, new QTableWidgetItem());
    }
    auto* l = new QVBoxLayout(grupo);
    l->addWidget(g);
    return g;
}

// A null field gives empty text whatever the format, so a missing rate shows as blank and cannot
// be mistaken for a rate of 0,00.
QString textoCampo(const db::Field& f, F formato)
{
    if (f.isNull())
        return {};
    switch (formato) {
    case F::Valor: return format::formatFloat(QStringLiteral("#,0.00"), f.asFloat());
    case F::Data: {
        // A time of exactly midnight is taken as a plain date: 05/03/2024 00:00:00 shows only the
        // day, while 05/03/2024 14:30:00 shows the time as well. In this mask nn stands for
        // minutes, because mm is already the month.
        const QDateTime d = f.asDateTime();
        return format::formatDateTime(d.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), d);
    }
    case F::Texto: break;
    }
    return f.asString();
}

// Shows only the record the query stands on after opening. An empty result writes empty text into
// each value cell, which also wipes the values of the rule shown before when the window is reused.
void preenche(QTableWidget& grade, db::Query& q, const std::vector<LinhaGradeRegra>& linhas)
{
    for (int i = 0; i < int(linhas.size()); ++i) {
        const LinhaGradeRegra& l = linhas[size_t(i)];
        // Emptiness is tested before the field is read, so an id without a rule never gets as far
        // as fetching a value.
        const QString texto = q.isEmpty() ? QString() : textoCampo(q.fieldByName(QString::fromLatin1(l.campo)), l.formato);
        grade.item(i, 1)->setText(texto);
    }
}

// The query is closed first so that open runs it again with the new id instead of keeping the
// former result. The parameter name must match the one written after the colon in that query's
// SQL.
void reabre(db::Query& q, const char* parametro, double id)
{
    q.close();
    q.paramByName(QString::fromLatin1(parametro)).setAsFloat(id);
    q.open();
}

} // namespace

// The caller owns the window through the returned pointer. A Qt parent deletes its children too,
// so when one is given the pointer must be released before the parent is destroyed.
std::unique_ptr<INota_Entrada_Detalhe_Item_RegrasImposto> criaRegrasImpostoItem(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(parent);
}

// The table is built on the first call and shared afterwards. Each column name must exist in the
// result of Q_ICMS, either in R.* or as an alias of its SELECT; NATUREZA and FORMA_CALCULO, for
// example, are texts made by CASE expressions there. An entry without a format is shown as plain
// text.
const std::vector<LinhaGradeRegra>& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::linhasIcms()
{
    static const std::vector<LinhaGradeRegra> l{
        {"Código Regra", "ID_PARAMETRO_IMP_ENT_ICMS"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {"Categoria", "DESCRICAO_CATEGORIA"}, {"UF Origem", "UF_ORIGEM"}, {"UF Destino", "UF_DESTINO"}, {"Natureza", "NATUREZA"},
        {"Enquadramento", "ENQUADRAMENTO"}, {"NCM", "CODIGO_NCM"}, {"Data Inicial", "DATA_INICIAL", F::Data},
        {"Data Final", "DATA_FINAL", F::Data}, {"CFOP", "CODIGO_NATUREZA_OPERACAO"}, {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
        {"Alíquota", "ALIQUOTA", F::Valor}, {"Redução", "ALIQUOTA_REDUCAO", F::Valor}, {"ST Interna", "PERC_ST_INTERNO", F::Valor},
        {"ST MVA", "PERC_ST_MVA", F::Valor}, {"ST Redução", "PERC_ST_REDUCAO", F::Valor},
        {"Alíquota Diferimento", "ALIQUOTA_DIFERIMENTO", F::Valor}, {"Usuário Criação", "USUARIO_CRIACAO"},
        {"Data Criação", "DATA_CRIACAO", F::Data}, {"Usuário Alteração", "USUARIO_ALTERACAO"},
        {"Data Alteração", "DATA_ALTERACAO", F::Data}, {"Alíquota Origem", "ALIQUOTA_ORIGEM", F::Valor},
        {"Alíq. ICMS Interno", "ALIQUOTA_ICMS_INTERNO", F::Valor}, {"Alíquota Diferencial", "ALIQUOTA_DIFERENCIAL", F::Valor},
        {"Forma Cálculo", "FORMA_CALCULO"}, {"Monofásico", "MONOFASICO"}, {"Motivo Redução ad rem", "MOTIVO_REDUCAO"},
        {"Percentual Destino", "PERCENTUAL_DESTINO"}, {"Alíq.ad rem ICMS Retido Ant.", "ADREM_ICMS_RETIDO_ANT"}};
    return l;
}

// ID_ENTIDADE comes from the rule itself, whereas CGC and RAZAO_SOCIAL come from the supplier
// joined to it, so the first can be filled while the other two are blank.
const std::vector<LinhaGradeRegra>& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::linhasIpi()
{
    static const std::vector<LinhaGradeRegra> l{
        {"Código Regra", "ID_PARAMETRO_IMP_ENT_IPI"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {"Categoria", "DESCRICAO_CATEGORIA"}, {"Fornecedor", "ID_ENTIDADE"}, {"CNPJ", "CGC"}, {"Razão Social", "RAZAO_SOCIAL"},
        {"NCM", "CODIGO_NCM"}, {"Data Inicial", "DATA_INICIAL", F::Data}, {"Data Final", "DATA_FINAL", F::Data},
        {"CST", "CODIGO_SITUACAO_TRIBUTARIA"}, {"Alíquota", "ALIQUOTA", F::Valor}, {"Usuário Criação", "USUARIO_CRIACAO"},
        {"Data Criação", "DATA_CRIACAO", F::Data}, {"Usuário Alteração", "USUARIO_ALTERACAO"}, {"Data Alteração", "DATA_ALTERACAO", F::Data}};
    return l;
}

// ENQUADRAMENTO has the same alias as in the ICMS query but another meaning: code 1 reads 'Pessoa
// Jurídica' here and 'Consumidor' there.
const std::vector<LinhaGradeRegra>& TF_Nota_Entrada_Detalhe_Item_RegrasImposto::linhasPisCofins()
{
    static const std::vector<LinhaGradeRegra> l{
        {"Código Regra", "ID_PARAMETRO_IMP_ENT_PISCOFINS"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {"Categoria", "DESCRICAO_CATEGORIA"}, {"Fornecedor", "ID_ENTIDADE"}, {"CNPJ", "CGC"}, {"Razão Social", "RAZAO_SOCIAL"},
        {"Enquadramento", "ENQUADRAMENTO"}, {"NCM", "CODIGO_NCM"}, {"Data Inicial", "DATA_INICIAL", F::Data},
        {"Data Final", "DATA_FINAL", F::Data}, {"Base de Crédito", "CODIGO_BASE_CREDITO"}, {"Tipo de Crédito", "CODIGO_TIPO_CREDITO"},
        {"CST", "CODIGO_SITUACAO_TRIBUTARIA"}, {"Alíquota PIS", "ALIQUOTA_PIS", F::Valor}, {"Alíquota COFINS", "ALIQUOTA_COFINS", F::Valor},
        {"Crédito Presumido", "CREDITO_PRESUMIDO", F::Valor}, {"Usuário Criação", "USUARIO_CRIACAO"},
        {"Data Criação", "DATA_CRIACAO", F::Data}, {"Usuário Alteração", "USUARIO_ALTERACAO"}, {"Data Alteração", "DATA_ALTERACAO", F::Data}};
    return l;
}

// The group boxes must exist before the grids placed in them, and all of these before FormResize,
// which sets the box widths without checking the pointers. No query is opened here; that waits for
// the show event.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Regras de Impostos de Entrada"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QToolBar(this);
    B_Sair = new QToolButton(barra);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    barra->addWidget(B_Sair);
    raiz->addWidget(barra);
    auto* grupos = new QHBoxLayout;
    raiz->addLayout(grupos, 1);
    // Each call appends its box to the row, so the order of the three calls below is the order on
    // screen from left to right.
    const auto grupo = [&](const char* nome, const char* titulo) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), this);
        g->setObjectName(QString::fromLatin1(nome));
        grupos->addWidget(g);
        return g;
    };
    GroupBoxICMS = grupo("GroupBoxICMS", " ICMS ");
    GroupBoxIPI = grupo("GroupBoxIPI", " IPI ");
    GroupBoxPISCOFINS = grupo("GroupBoxPISCOFINS", " PIS/COFINS ");
    GridICMS = criaGrade(GroupBoxICMS, "GridICMS", linhasIcms());
    GridIPI = criaGrade(GroupBoxIPI, "GridIPI", linhasIpi());
    GridPISCOFINS = criaGrade(GroupBoxPISCOFINS, "GridPISCOFINS", linhasPisCofins());

    // The left joins keep the rule's row when its category, NCM or tax situation is not found;
    // only those cells stay blank. Fallbacks in the SELECT fill others: a null DIFAL_FORMA_CALCULO
    // reads 'Base Única (Por Fora)', a null MOTIVO_REDUCAO_AD_REM counts as 9 and reads 'Outros',
    // and the last two columns turn null into 0.
    Q_ICMS.sql() << "SELECT R.*, C.DESCRICAO DESCRICAO_CATEGORIA, CF.CODIGO_NCM,"
                 << "       CASE R.NATUREZA_ESTABELECIMENTO WHEN 1 THEN 'Distribuidor' WHEN 2 THEN 'Fabricante'"
                 << "            WHEN 3 THEN 'Operador Logístico' WHEN 4 THEN 'Importador' ELSE '' END NATUREZA,"
                 << "       CASE R.ENQUADRAMENTO_ESTABELECIMENTO WHEN 1 THEN 'Consumidor' WHEN 2 THEN 'Simples Nacional' ELSE '' END ENQUADRAMENTO,"
                 << "       CASE WHEN R.DIFAL_FORMA_CALCULO = 'D' THEN 'Base Dupla (Por Dentro)' ELSE 'Base Única (Por Fora)' END FORMA_CALCULO,"
                 << "       CASE WHEN ST.TRIBUTACAO_MONOFASICA = 1 THEN 'Sim' ELSE 'Não' END MONOFASICO,"
                 << "       CASE WHEN COALESCE(R.MOTIVO_REDUCAO_AD_REM, 9) = 9 THEN 'Outros' ELSE 'Transporte coletivo de passageiros' END"
                 << "       MOTIVO_REDUCAO,"
                 << "       COALESCE(R.ALIQUOTA_DESTINO, 0) PERCENTUAL_DESTINO, COALESCE(R.ALIQUOTA_AD_REM_ICMS_RET_ANT, 0) ADREM_ICMS_RETIDO_ANT"
                 << "  FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS R"
                 << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = R.SEQUENCIAL_CATEGORIA_ENTRADA"
                 << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = R.ID_CLASSIFICACAO_FISCAL"
                 << "  LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = R.CODIGO_SITUACAO_TRIBUTARIA"
                 << " WHERE R.ID_PARAMETRO_IMP_ENT_ICMS = :id_parametro_imp_ent_icms";
    // the supplier of the rule's entity: the lowest code when the entity has several
    const char* const fornecedor = "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = (SELECT MIN(F2.CODIGO_FORNECEDOR)"
                                   " FROM KAVRO_MAT.FORNECEDOR F2 WHERE F2.ID_ENTIDADE = R.ID_ENTIDADE)";
    // A rule without an entity makes the supplier subquery null, so the join finds nothing and the
    // row stays, with CNPJ and company name blank.
    Q_IPI.sql() << "SELECT R.*, C.DESCRICAO DESCRICAO_CATEGORIA, F.RAZAO_SOCIAL, F.CGC, CF.CODIGO_NCM"
                << "  FROM KAVRO_FIS.PARAMETRO_IMP_ENT_IPI R"
                << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = R.SEQUENCIAL_CATEGORIA_ENTRADA"
                << fornecedor
                << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = R.ID_CLASSIFICACAO_FISCAL"
                << " WHERE R.ID_PARAMETRO_IMP_ENT_IPI = :id_parametro_imp_ent_ipi";
    // The shared supplier join refers to the rule by the alias R and names the supplier F, so this
    // query and the IPI one must both keep these aliases.
    Q_PISCOFINS.sql() << "SELECT R.*, C.DESCRICAO DESCRICAO_CATEGORIA, F.RAZAO_SOCIAL, F.CGC, CF.CODIGO_NCM,"
                      << "       CASE R.ENQUADRAMENTO_ESTABELECIMENTO WHEN 1 THEN 'Pessoa Jurídica' WHEN 2 THEN 'Pessoa Física'"
                      << "            WHEN 3 THEN 'Consumidor Final' ELSE '' END ENQUADRAMENTO"
                      << "  FROM KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS R"
                      << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = R.SEQUENCIAL_CATEGORIA_ENTRADA"
                      << fornecedor
                      << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = R.ID_CLASSIFICACAO_FISCAL"
                      << " WHERE R.ID_PARAMETRO_IMP_ENT_PISCOFINS = :id_parametro_imp_ent_piscofins";

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { reject(); });
    resize(1128, 632);
    // Qt holds back the resize event of a hidden window until it is shown, so the widths are set
    // here directly for the size just given.
    FormResize();
}

TF_Nota_Entrada_Detalhe_Item_RegrasImposto::~TF_Nota_Entrada_Detalhe_Item_RegrasImposto() = default;

// The ids must be stored before exec, because FormShow reads them from the members while the
// dialog is being shown.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS)
{
    vID_ParametroICMS = ID_ParametroICMS;
    vID_ParametroIPI = ID_ParametroIPI;
    vID_ParametroPISCOFINS = ID_ParametroPISCOFINS;
    ui::dialogs().exec(*this);
    // The grids hold copies of the texts, so closing the queries releases the result sets without
    // changing what valorGrade returns.
    Q_ICMS.close();
    Q_IPI.close();
    Q_PISCOFINS.close();
}

// All three queries are opened before the first grid is written, so an exception from one of them
// leaves the grids with their former texts.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormShow()
{
    reabre(Q_ICMS, "id_parametro_imp_ent_icms", vID_ParametroICMS);
    reabre(Q_IPI, "id_parametro_imp_ent_ipi", vID_ParametroIPI);
    reabre(Q_PISCOFINS, "id_parametro_imp_ent_piscofins", vID_ParametroPISCOFINS);
    preenche(*GridICMS, Q_ICMS, linhasIcms());
    preenche(*GridIPI, Q_IPI, linhasIpi());
    preenche(*GridPISCOFINS, Q_PISCOFINS, linhasPisCofins());
}

// At the initial width of 1128, (1128 - 100) / 3 gives 342 and minus 30 gives 312: IPI and
// PIS/COFINS get 312 pixels and ICMS 362. The sum stays about 140 below the window width, which
// leaves room for the layout spacing and lets the user still shrink the window.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormResize()
{
    const int largura = (width() - 100) / 3 - 30;
    GroupBoxIPI->setFixedWidth(largura);
    GroupBoxPISCOFINS->setFixedWidth(largura);
    GroupBoxICMS->setFixedWidth(largura + 50);
}

// The caption must match exactly, accents and case included, and the first match wins. An unknown
// caption returns a visible marker, so it can be told apart from a row whose value is blank.
QString TF_Nota_Entrada_Detalhe_Item_RegrasImposto::valorGrade(const QTableWidget& grade, const QString& titulo)
{
    for (int i = 0; i < grade.rowCount(); ++i)
        if (grade.item(i, 0)->text() == titulo)
            return grade.item(i, 1)->text();
    return QStringLiteral("<sem a linha %1>").arg(titulo);
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Puts the window in the middle of the area free of taskbars. With 1920 x 1040 available and a
    // window of 1128 x 632, the centres (959, 519) and (563, 315) give a top left corner of (396,
    // 204).
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // Loading touches the database and may throw, and an exception must not escape from an event
    // handler into Qt, hence the guard.
    ui::guard([this] { FormShow(); });
}

// The boxes have fixed widths, which the layout will not stretch, so they are computed again at
// each change of size.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

} // namespace kavro::inbound
