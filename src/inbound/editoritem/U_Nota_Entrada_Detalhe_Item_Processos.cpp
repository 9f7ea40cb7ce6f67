/*
 * Edits the list of legal or administrative processes whose suspension explains an amount not
 * withheld on one item entry. The item, type and company given to the constructor select the rows
 * when the form is shown, and the first two are also stamped on new rows. A process is picked
 * through a search, its amount is typed in the grid, and the row then has to be posted. Posts are
 * cached, but the after-post and after-delete events flush them to the table at once and recompute
 * the footer total.
 */
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/RetencaoPrevidenciaItem.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Titles are read as UTF-8 because they carry accents, while field names are read as Latin-1.
struct ColunaProcessoItem {
    const char* titulo;
    const char* campo;
};
// Order matters: the double-click handler opens the process search for column 0, so "Processo" has
// to stay first.
constexpr ColunaProcessoItem kColunasProcessoItem[] = {
    {"Processo", "NUMERO_PROCESSO"},
    {"Tipo", "DESCRICAO_TIPO_PROCESSO"},
    {"Código Indicativo", "CODIGO_SUSPENSAO"},
    {"Indicativo de Suspensão", "DESCRICAO_INDICATIVO_SUSPENSAO"},
    {"Data Decisão", "DATA_DECISAO"},
    {"Valor Retido", "VALOR"},
};

// "9999999.99.9999.9.99.9999": the digits kept without the points, blanks shown as underscores.
QString mascaraNumeroProcesso(const QString& digitos)
{
    // The groups add up to 20 digits. With "123456789" the first two groups take 7 and 2 digits
    // and the rest is filled, giving "1234567.89.____._.__.____". Anything past the 20th digit is
    // not shown, and an empty text gives only underscores and points.
    static const int grupos[] = {7, 2, 4, 1, 2, 4};
    QString texto;
    int k = 0;
    for (int g : grupos) {
        if (!texto.isEmpty())
            texto += QLatin1Char('.');
        // i counts within the group while k runs on across groups, so each group resumes where the
        // previous one stopped.
        for (int i = 0; i < g; ++i, ++k)
            texto += k < digitos.size() ? digitos.at(k) : QLatin1Char('_');
    }
    return texto;
}

} // namespace

TF_Nota_Entrada_Detalhe_Item_Processos::TF_Nota_Entrada_Detalhe_Item_Processos(QWidget* AOwner, double pSequencialItemEntrada,
                                                                               const QString& pTipo, double pCodigoEmpresa)
    : TF_Single_Form5(AOwner), FSequencialItemEntrada(pSequencialItemEntrada), FTipo(pTipo), FCodigoEmpresa(pCodigoEmpresa)
{
    setObjectName(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Processos"));
    setWindowTitle(QStringLiteral("Valores não retidos por Processos Administrativos/Judiciais"));
    qryItemProcesso.sql() = RetencaoPrevidenciaSql::processosItem();
    // With cached updates a post stays in memory until applyUpdates, which
    // qryItemProcessoAfterPost calls; without that call nothing would reach the table.
    qryItemProcesso.setCachedUpdates(true);
    updItemProcesso.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_PROCESSO (VALOR, ID_ITEM_ENTRADA_PROCESSO, ID_REINF_PROCESSO_SUSPENSAO, TIPO, SEQUENCIAL_ITEM_ENTRADA)",
        "VALUES (:VALOR, :ID_ITEM_ENTRADA_PROCESSO, :ID_REINF_PROCESSO_SUSPENSAO, :TIPO, :SEQUENCIAL_ITEM_ENTRADA)"};
    // The row is located by the OLD_ value of its key, that is, the key as it was before the edit.
    updItemProcesso.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.ITEM_ENTRADA_PROCESSO SET VALOR = :VALOR, ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO,",
        "       TIPO = :TIPO, SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA",
        " WHERE ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO"};
    updItemProcesso.deleteSQL() =
        QStringList{"DELETE FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO WHERE ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO"};
    qryItemProcesso.setUpdateObject(&updItemProcesso);
    qryItemProcesso.keyFields = QStringList{QStringLiteral("ID_ITEM_ENTRADA_PROCESSO")};

    auto* l = new QVBoxLayout(clientArea());
    grdProcessosItemEntrada = new QTableView(clientArea());
    grdProcessosItemEntrada->setObjectName(QStringLiteral("grdProcessosItemEntrada"));
    grdProcessosItemEntradaDBTableView1 = new db::DatasetModel(&dsrItemProcesso, grdProcessosItemEntrada);
    std::vector<db::DatasetColumn> colunas;
    for (const ColunaProcessoItem& c : kColunasProcessoItem) {
        db::DatasetColumn col(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        // Only the amount can be typed; the other columns are filled from the chosen process.
        col.readOnly = QLatin1String(c.campo) != QLatin1String("VALOR");
        colunas.push_back(col);
    }
    grdProcessosItemEntradaDBTableView1->setColumns(colunas);
    grdProcessosItemEntrada->setModel(grdProcessosItemEntradaDBTableView1);
    l->addWidget(grdProcessosItemEntrada, 1);
    lblRodapeProcessos = new QLabel(clientArea());
    lblRodapeProcessos->setObjectName(QStringLiteral("lblRodapeProcessos"));
    lblRodapeProcessos->setAlignment(Qt::AlignRight);
    l->addWidget(lblRodapeProcessos);
    pnlBotoes = new QFrame(clientArea());
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* lb = new QHBoxLayout(pnlBotoes);
    const auto botao = [this, lb](const char* nome, const char* texto, const char* dica) {
        auto* b = new QToolButton(pnlBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(dica));
        lb->addWidget(b);
        return b;
    };
    b_add_obj_custo_empenho = botao("b_add_obj_custo_empenho", "Adiciona", "Adiciona um novo registro");
    b_exc_obj_custo_empenho = botao("b_exc_obj_custo_empenho", "Exclui   ", "Exclui o registro corrente");
    lb->addStretch(1);
    l->addWidget(pnlBotoes);

    ui::connectGuarded(b_add_obj_custo_empenho, &QToolButton::clicked, this, [this] { b_add_obj_custo_empenhoClick(this); });
    ui::connectGuarded(b_exc_obj_custo_empenho, &QToolButton::clicked, this, [this] { b_exc_obj_custo_empenhoClick(this); });
    // the ellipsis of "Processo": a double click on its cell
    ui::connectGuarded(grdProcessosItemEntrada, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0)
            grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(this);
    });
    qryItemProcesso.afterOpen = [this](db::Query&) { qryItemProcessoAfterOpen(); };
    qryItemProcesso.afterInsert = [this](db::Query&) { qryItemProcessoAfterInsert(); };
    qryItemProcesso.beforePost = [this](db::Query&) { qryItemProcessoBeforePost(); };
    qryItemProcesso.afterPost = [this](db::Query&) { qryItemProcessoAfterPost(); };
    // Deletions share the post handler because they are cached too and need the same flush and new
    // total.
    qryItemProcesso.afterDelete = [this](db::Query&) { qryItemProcessoAfterPost(); };
}

void TF_Nota_Entrada_Detalhe_Item_Processos::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Closing first makes each showing of the form run the query again with the parameters set
    // below.
    qryItemProcesso.close();
    qryItemProcesso.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(FSequencialItemEntrada);
    qryItemProcesso.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(FCodigoEmpresa);
    qryItemProcesso.paramByName(QStringLiteral("TIPO")).setAsString(FTipo);
    qryItemProcesso.open();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterOpen()
{
    // Only the displayed text is masked; the field keeps its plain digits. The formats are set
    // here, so they are applied again each time the query opens.
    if (db::Field* f = qryItemProcesso.findField(QStringLiteral("NUMERO_PROCESSO")))
        f->onGetText = [](const db::Field& campo, bool) { return mascaraNumeroProcesso(campo.asString()); };
    if (db::Field* f = qryItemProcesso.findField(QStringLiteral("VALOR")))
        f->displayFormat = QStringLiteral("R$ ,0.00");
    atualizaRodape();
}

// Runs as soon as a row is appended, before a process is chosen, so a row cancelled afterwards has
// already taken its sequence number.
void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterInsert()
{
    campos::grava(qryItemProcesso, "ID_ITEM_ENTRADA_PROCESSO", core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA_PROCESSO")));
    campos::grava(qryItemProcesso, "SEQUENCIAL_ITEM_ENTRADA", FSequencialItemEntrada);
    campos::grava(qryItemProcesso, "TIPO", FTipo);
}

void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoBeforePost()
{
    // Written as !(x > 0), the test refuses zero and negative amounts. It applies only once a
    // process number is present.
    if (!(campos::numero(qryItemProcesso, "VALOR") > 0) && !campos::texto(qryItemProcesso, "NUMERO_PROCESSO").isEmpty()) {
        ui::dialogs().error(QStringLiteral("O valor retido não foi informado"));
        // The message has already been shown, so the exception only has to stop the post. It also
        // skips what follows post() in the callers: no new row is appended and the form does not
        // close.
        throw Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterPost()
{
    qryItemProcesso.applyUpdates();
    atualizaRodape();
}

// Sums the rows by walking the dataset itself and leaves the cursor on the first row, unlike
// atualizaRodape, which goes back to the current one. A closed query gives 0.
double TF_Nota_Entrada_Detalhe_Item_Processos::valorTotalDosProcessos()
{
    double total = 0;
    if (!qryItemProcesso.active())
        return total;
    for (qryItemProcesso.first(); !qryItemProcesso.eof(); qryItemProcesso.next())
        total += campos::numero(qryItemProcesso, "VALOR");
    qryItemProcesso.first();
    return total;
}

void TF_Nota_Entrada_Detalhe_Item_Processos::atualizaRodape()
{
    double total = 0;
    if (qryItemProcesso.active() && !qryItemProcesso.isEmpty()) {
        // The sum has to move the cursor, so the current row is marked and restored; otherwise
        // each post would throw the grid back to another row.
        const db::Bookmark marca = qryItemProcesso.bookmark();
        for (qryItemProcesso.first(); !qryItemProcesso.eof(); qryItemProcesso.next())
            total += campos::numero(qryItemProcesso, "VALOR");
        if (qryItemProcesso.bookmarkValid(marca))
            qryItemProcesso.gotoBookmark(marca);
    }
    lblRodapeProcessos->setText(format::formatFloat(QStringLiteral("R$ ,0.00"), total));
}

void TF_Nota_Entrada_Detalhe_Item_Processos::b_add_obj_custo_empenhoClick(QObject* Sender)
{
    // A pending row is posted first and so passes the amount check; if it is refused, no new row
    // is started.
    if (qryItemProcesso.editing())
        qryItemProcesso.post();
    qryItemProcesso.append();
    // The new row goes straight to the process search, and dismissing the search cancels the row
    // again.
    grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Item_Processos::b_exc_obj_custo_empenhoClick(QObject*)
{
    // An empty list is left alone unless a row is still being edited, in which case the deletion
    // goes on to discard it.
    if (qryItemProcesso.isEmpty() && !qryItemProcesso.editing())
        return;
    qryItemProcesso.deleteRecord();
    grdProcessosItemEntrada->setFocus();
}

// A search function assigned to pesquisaProcesso takes precedence over the global dialog. When
// neither exists an error is raised instead of using a null pointer.
QVariant TF_Nota_Entrada_Detalhe_Item_Processos::pesquisa(const QString& sql, const std::function<void(db::Query&)>& vincula)
{
    if (pesquisaProcesso)
        return pesquisaProcesso(sql, vincula);
    if (!framework::F_PesquisaGlobal5)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    return framework::F_PesquisaGlobal5->Open(sql, 1, 2, 1, framework::pgWordSearch, QString(), vincula);
}

void TF_Nota_Entrada_Detalhe_Item_Processos::grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(QObject*)
{
    // only the processes of the company set the list shows are offered
    const auto vincula = [this](db::Query& q) {
        // The parameter is looked up with findParam, so a statement that lacks it is simply left
        // unbound.
        if (db::Param* p = q.findParam(QStringLiteral("CODIGO_EMPRESA")))
            p->setAsFloat(FCodigoEmpresa);
    };
    const QVariant escolhido = pesquisa(RetencaoPrevidenciaSql::pesquisaProcessos().join(QLatin1Char('\n')), vincula);
    // Dismissing the search removes a row just appended by the add button; on an existing row
    // under edit it drops the unposted changes.
    if (escolhido.isNull()) {
        if (qryItemProcesso.editing())
            qryItemProcesso.cancel();
        return;
    }
    // A double click may come from a row that is only being browsed, so it is put in edit before
    // its fields are written.
    campos::edita(qryItemProcesso);
    // The chosen id is read again together with the company, which both checks the choice and
    // supplies the descriptive columns copied below.
    db::Query q(qryItemProcesso.database());
    q.sql() = RetencaoPrevidenciaSql::suspensaoEscolhida();
    q.paramByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).setAsFloat(db::convert::toFloat(escolhido));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(FCodigoEmpresa);
    q.open();
    if (q.isEmpty()) {
        // a choice outside the company set is not taken
        qryItemProcesso.cancel();
        return;
    }
    campos::grava(qryItemProcesso, "ID_REINF_PROCESSO_SUSPENSAO", db::convert::toFloat(escolhido));
    // These columns are for display and are absent from the insert and update statements; only the
    // id written above is stored. The row stays unposted so that the amount can still be typed.
    for (const char* c : {"NUMERO_PROCESSO", "DESCRICAO_TIPO_PROCESSO", "CODIGO_SUSPENSAO", "DESCRICAO_INDICATIVO_SUSPENSAO", "DATA_DECISAO"})
        campos::grava(qryItemProcesso, c, q.fieldByName(QString::fromLatin1(c)).value());
}

void TF_Nota_Entrada_Detalhe_Item_Processos::B_SairClick(QObject* Sender)
{
    // Leaving the form saves a changed row first. If the amount check refuses it, the exception
    // keeps the form open; a row without changes is not posted.
    if (qryItemProcesso.editing() && qryItemProcesso.modified())
        qryItemProcesso.post();
    TF_Single_Form5::B_SairClick(Sender);
}

} // namespace kavro::inbound
