/*
 * Carries an e-mail from the caller's entities to the notification queue through an on-screen
 * composer. gerenciarNotificacoes has to run first: it sets the process, table and company, loads
 * the senders and turns the entities into rows of the in-memory qryDestinatario. The grid, the
 * marking buttons and the address search then change those rows, while listaAnexos holds the files
 * and lvAnexos mirrors it by name. Sending posts the pending row, builds one notification per
 * marked row, validates them, stores their addresses and queues them. The loops over the rows
 * silence the grid while they run and finish on the first row.
 */
#include "integrations/U_Notify.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "integrations/FilaNotificacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_Notify.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace kavro::integrations {

// Points at the form built last. The constructor sets it, and the destructor clears it only if it
// still points at that same form.
TF_Notify* F_Notify = nullptr;

namespace {

// Fixed heights of the message box. Hiding the attachment panel gives its room to the text, 378 -
// 248 = 130 pixels more.
constexpr int kAlturaMensagemComAnexo = 248;
constexpr int kAlturaMensagemSemAnexo = 378;

// Hands out the application's shared search form, creating it on first use, so the handlers here
// can call it without checking the global pointer.
framework::TF_PesquisaGlobal2& pesquisaNotify()
{
    if (!framework::F_PesquisaGlobal2)
        framework::F_PesquisaGlobal2 = framework::makeForm<framework::TF_PesquisaGlobal2>();
    return *framework::F_PesquisaGlobal2;
}

// The captions of the e-mail types, as an expression over the type column (codes of our own list).
QString legendasTiposNotify(const QString& coluna)
{
    // Builds a simple CASE: the column, one WHEN per code with its caption, then an ELSE with the
    // caption that legendaTipoEmail gives for "?". Captions are pasted between single quotes, so a
    // caption must not contain an apostrophe or the statement breaks.
    QString caso = QStringLiteral("CASE ") + coluna;
    for (const char* tipo : {"FI", "FA", "CO", "EX", "PE", "CP"})
        caso += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(tipo), legendaTipoEmail(QLatin1String(tipo)));
    return caso + QStringLiteral(" ELSE '") + legendaTipoEmail(QStringLiteral("?")) + QStringLiteral("' END");
}

QString juntaEnderecoNotify(const QString& atual, const QString& novo)
{
    // The EMAIL column holds several addresses in one text, separated by semicolons. With "x"
    // present, adding "y" gives "x;y"; when the current text is blank the new address stands
    // alone, with no leading separator.
    return atual.trimmed().isEmpty() ? novo : atual + QStringLiteral(";") + novo;
}

} // namespace

TF_Notify::TF_Notify(QWidget* parent)
    : TF_Single_Form5(parent), qryRemetente(QStringLiteral("Data_Base")), ui_(std::make_unique<Ui::TF_Notify>())
{
    // A second form takes the global over from the first, which is why the destructor compares
    // before it clears.
    F_Notify = this;
    setObjectName(QStringLiteral("F_Notify"));
    setWindowTitle(QStringLiteral("Notificação"));
    resize(780, 700);

    // setupUi creates the widgets, so it must run before the pointers below are copied; until then
    // they are null. The copies own nothing.
    ui_->setupUi(clientArea());
    cmbRemetente = ui_->cmbRemetente;
    edtAssunto = ui_->edtAssunto;
    btnLocalizarAssunto = ui_->btnLocalizarAssunto;
    meMensagens = ui_->meMensagens;
    grdDestinatario = ui_->grdDestinatario;
    btnEmailDestinatario = ui_->btnEmailDestinatario;
    b_SelecionarTodos = ui_->b_SelecionarTodos;
    b_DesmarcarTodos = ui_->b_DesmarcarTodos;
    b_InverterSelecao = ui_->b_InverterSelecao;
    pnlAnexo = ui_->pnlAnexo;
    lvAnexos = ui_->lvAnexos;
    btnAnexarArquivo = ui_->btnAnexarArquivo;
    btnRemoverAnexo = ui_->btnRemoverAnexo;
    btnEnviar = ui_->btnEnviar;

    // The process's default sender first, then the addresses of the user's own entity.
    qryRemetente.sql() << "SELECT P.REMETENTE_DEFAULT, 1 ORDEM, 0 SEQ"
                       << "  FROM KAVRO.PROCESSO_NOTIFICACAO P"
                       << " WHERE P.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO"
                       << "UNION ALL"
                       << "SELECT EE.EMAIL REMETENTE_DEFAULT, 2 ORDEM, EE.ID_ENTIDADE_EMAIL SEQ"
                       << "  FROM KAVRO_VEN.ENTIDADE_EMAIL EE"
                       << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.ID_ENTIDADE = EE.ID_ENTIDADE"
                       << " WHERE TRIM(F.USERNAME) = :USUARIO"
                       << "ORDER BY 2, 3";

    // These columns are the whole recipient record: the grid shows four of them, and ID_ENTIDADE
    // stays hidden to link the row back to its entity. EMAIL is wide because it stores a joined
    // list of addresses.
    qryDestinatario.addField(QStringLiteral("SELECIONADO"), db::FieldType::Integer);
    qryDestinatario.addField(QStringLiteral("ID_ENTIDADE"), db::FieldType::Float);
    qryDestinatario.addField(QStringLiteral("CODIGO_CLIENTE"), db::FieldType::Float);
    qryDestinatario.addField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String, 150);
    qryDestinatario.addField(QStringLiteral("EMAIL"), db::FieldType::String, 4000);
    // A new row starts unmarked. alimentarGridDestinatario overrides this with 1 for the entities
    // the caller supplied.
    qryDestinatario.onNewRecord = [this](db::Query&) {
        qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).setValue(0);
    };

    dstDestinatario_ = new db::DataSource(&qryDestinatario, this);
    modeloDestinatario_ = new db::DatasetModel(dstDestinatario_, this);
    // Only the mark and the e-mail can be edited in the grid; code and name are read-only because
    // they come from the entity record.
    db::DatasetColumn marca(QStringLiteral("SELECIONADO"), QString(), 30);
    marca.checkBox = true;
    db::DatasetColumn codigo(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"), 70);
    codigo.readOnly = true;
    db::DatasetColumn razao(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 260);
    razao.readOnly = true;
    modeloDestinatario_->setColumns({marca, codigo, razao, db::DatasetColumn(QStringLiteral("EMAIL"), QStringLiteral("e-mail"), 300)});
    grdDestinatario->setModel(modeloDestinatario_);
    // The view creates its selection model when setModel is called, so this line must follow it;
    // taken earlier, the pointer would not belong to this model.
    modeloDestinatario_->setSelectionModel(grdDestinatario->selectionModel());
    modeloDestinatario_->connectHeader(grdDestinatario->horizontalHeader());
    grdDestinatario->horizontalHeader()->setStretchLastSection(true);
    lvAnexos->setColumnWidth(0, 420);

    ui::connectGuarded(btnEnviar, &QPushButton::clicked, this, [this] { btnEnviarClick(); });
    ui::connectGuarded(btnEmailDestinatario, &QToolButton::clicked, this, [this] { btnEmailDestinatarioClick(); });
    ui::connectGuarded(btnLocalizarAssunto, &QToolButton::clicked, this, [this] { btnLocalizarAssuntoClick(); });
    ui::connectGuarded(btnAnexarArquivo, &QToolButton::clicked, this, [this] { btnAnexarArquivoClick(); });
    ui::connectGuarded(btnRemoverAnexo, &QToolButton::clicked, this, [this] { btnRemoverAnexoClick(); });
    ui::connectGuarded(lvAnexos, &QTreeWidget::itemDoubleClicked, this, [this] { lvAnexosDblClick(); });
    ui::connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
}

TF_Notify::~TF_Notify()
{
    // A newer form may have taken the global over in the meantime; clearing it without this test
    // would lose that form.
    if (F_Notify == this)
        F_Notify = nullptr;
}

void TF_Notify::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // Creates the shared search form now instead of at the first search; the result is not needed
    // here.
    pesquisaNotify();
    listaAnexos.clear();
}

void TF_Notify::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Rebuilds the tree from listaAnexos, so files attached by code before the form was shown
    // appear too. Without the clear, showing the form again would list them twice.
    lvAnexos->clear();
    for (const TAnexo& a : listaAnexos)
        lvAnexos->addTopLevelItem(new QTreeWidgetItem(QStringList{a.nomeArquivo, a.tamanhoArquivo}));
}

void TF_Notify::FormDestroy(QObject* Sender)
{
    TF_Single_Form5::FormDestroy(Sender);
    listaAnexos.clear();
}

// This wrapper and the four after it forward to the free functions of the same name. The
// integrations:: qualifier is essential: an unqualified call would find the member itself and
// recurse without end.
bool TF_Notify::notificar(const TListaNotificacoes& pListaNotificacoes) { return integrations::notificar(pListaNotificacoes); }

bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes)
{
    return integrations::validarListaDeEmail(pListaNotificacoes);
}

QString TF_Notify::SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags, const QString& mensagemOriginal)
{
    return integrations::SubstituiVariavelMensagem(ListaTags, mensagemOriginal);
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho) { return integrations::getTamanhoArquivoFormatado(Caminho); }

qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo) { return integrations::TamanhoArquivoBytes(arquivo); }

void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos)
{
    // The process must be stored before the rest runs, since the sender query below and the choice
    // of address type in alimentarGridDestinatario both read it.
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->setVisible(vExibiListaAnexos);
    meMensagens->setFixedHeight(vExibiListaAnexos ? kAlturaMensagemComAnexo : kAlturaMensagemSemAnexo);

    // Reopened before the filling, because alimentarGridDestinatario only appends rows.
    qryDestinatario.close();
    qryDestinatario.open();

    // The sender query is closed to run again with this process and user. Its ORDEM column puts
    // the process default (1) ahead of the user's own addresses (2), and UNION ALL keeps an
    // address that occurs in both parts twice.
    qryRemetente.close();
    qryRemetente.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idProcesso);
    qryRemetente.paramByName(QStringLiteral("USUARIO")).setAsString(core::usuarioAtual().trimmed());
    qryRemetente.open();
    cmbRemetente->clear();
    for (qryRemetente.first(); !qryRemetente.eof(); qryRemetente.next())
        cmbRemetente->addItem(qryRemetente.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString());
    qryRemetente.first();
    // Index 0 is the process default when the process has a row, otherwise the user's first
    // address; -1 leaves the box without a choice when the query returned nothing.
    cmbRemetente->setCurrentIndex(cmbRemetente->count() > 0 ? 0 : -1);

    alimentarGridDestinatario(ListaEntidade);
    // Keeps shared ownership of the entities, so that alimentarListaNotificacoes can attach them
    // to the notifications at sending time.
    ListaEntidades = ListaEntidade;
}

void TF_Notify::alimentarGridDestinatario(const TListaEntidades& ListaEntidade)
{
    // Only processes 1 and 2 have an address type that is filled in automatically. For others this
    // stays empty, the loop below collects nothing, and the user supplies the addresses by hand or
    // through the search.
    const QString tipoAutomatico = idProcesso == 1 || idProcesso == 2 ? tipoEmailProcesso(idProcesso) : QString();
    qryDestinatario.disableControls();
    // Restores the grid on leaving the method, also when a query raises halfway through the list.
    const db::ScopeExit reativa{[this] { qryDestinatario.enableControls(); }};
    for (const auto& entidade : ListaEntidade) {
        if (!entidade)
            continue;
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL, EE.EMAIL"
                << "  FROM KAVRO_VEN.ENTIDADE E"
                << "  LEFT JOIN KAVRO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE"
                << " WHERE E.ID_ENTIDADE = :ID_ENTIDADE"
                << " ORDER BY EE.ID_ENTIDADE_EMAIL";
        q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(entidade->idEntidade.toDouble());
        q.open();
        // The left join returns a row even for an entity without addresses, with type 'PE' and a
        // null address. An empty result therefore means the entity itself was not found, and it
        // gets no row.
        if (q.isEmpty())
            continue;
        qryDestinatario.append();
        qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        qryDestinatario.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(q.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).value());
        qryDestinatario.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
        qryDestinatario.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(entidade->idEntidade.toDouble());
        QString emails;
        // Joins the addresses of the automatic type in the order they were registered. If that
        // type were 'FI' and the rows were FI x, CO y, FI z, the cell would read "x;z". The entity
        // keeps its row even when no address matches.
        for (; !q.eof(); q.next())
            if (!tipoAutomatico.isEmpty() && q.fieldByName(QStringLiteral("TIPO_MAIL")).asString() == tipoAutomatico)
                emails = juntaEnderecoNotify(emails, q.fieldByName(QStringLiteral("EMAIL")).asString());
        qryDestinatario.fieldByName(QStringLiteral("EMAIL")).setValue(emails);
        qryDestinatario.post();
    }
    qryDestinatario.first();
}

// Turns the marked rows into notifications that share subject, message and sender but carry their
// own recipient. It appends without emptying the list first; btnEnviarClick clears it after
// sending and when an Error is caught. Edits still pending in the grid must be posted beforehand.
void TF_Notify::alimentarListaNotificacoes()
{
    qryDestinatario.disableControls();
    const db::ScopeExit reativa{[this] { qryDestinatario.enableControls(); }};
    for (qryDestinatario.first(); !qryDestinatario.eof(); qryDestinatario.next()) {
        if (qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).asInteger() != 1)
            continue;
        auto n = std::make_unique<TNotificacoes>();
        n->assunto = edtAssunto->text();
        n->mensagem = meMensagens->toPlainText();
        n->remetente = cmbRemetente->currentText();
        n->destinatario = qryDestinatario.fieldByName(QStringLiteral("EMAIL")).asString();
        n->tabela = vTabela;
        n->chave = qryDestinatario.fieldByName(QStringLiteral("ID_ENTIDADE")).value();
        n->nome = qryDestinatario.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
        n->idProcesso = idProcesso;
        n->codigoEmpresa = codigoEmpresa;
        // The attachment list is copied into the notification, so later changes in the form do not
        // reach it.
        n->ListaAnexos = listaAnexos;
        const double id = qryDestinatario.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat();
        for (const auto& entidade : ListaEntidades)
            if (entidade && entidade->idEntidade.toDouble() == id) {
                n->Entidade = entidade;
                break;
            }
        // Taken before the move, which leaves n null. The object itself does not move, so the
        // pointer stays valid until listaNotificacoes is cleared.
        notificacoes = n.get();
        listaNotificacoes.push_back(std::move(n));
    }
    qryDestinatario.first();
}

// Refuses a file whose name, ignoring case, is already in the list, and returns false. The folder
// does not count: "Nota.pdf" and "nota.PDF" from two folders clash. Removing and opening look
// files up by name alone, so they depend on this uniqueness.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade)
{
    for (const TAnexo& a : listaAnexos)
        if (a.nomeArquivo.compare(anexo.nomeArquivo, Qt::CaseInsensitive) == 0) {
            ui::dialogs().warning(QStringLiteral("ATENÇÃO: O Arquivo \" ") + anexo.nomeArquivo
                                  + QStringLiteral("\" já foi anexado. Por favor verifique."));
            return false;
        }
    // The idEntidade argument replaces whatever entity the given attachment carried.
    TAnexo copia{anexo.nomeArquivo, anexo.caminhoArquivo, anexo.tamanhoArquivo, idEntidade};
    listaAnexos.push_back(std::move(copia));
    return true;
}

// Erases the first entry with this name, ignoring case, and returns at once because erase
// invalidates the iterator. An unknown name changes nothing. The tree is left to the caller.
void TF_Notify::removerAnexo(const QString& arquivo)
{
    for (auto it = listaAnexos.begin(); it != listaAnexos.end(); ++it)
        if (it->nomeArquivo.compare(arquivo, Qt::CaseInsensitive) == 0) {
            listaAnexos.erase(it);
            return;
        }
}

void TF_Notify::salvarEmailsDestinatarios(const TListaNotificacoes& pListaNotificacoes)
{
    integrations::salvarEmailsDestinatarios(pListaNotificacoes, idProcesso);
}

// Stops at the first marked row, then returns the cursor to the top. It reads posted values, so
// call postaDestinatario first.
bool TF_Notify::existeDestinatarioSelecionado()
{
    bool existe = false;
    qryDestinatario.disableControls();
    const db::ScopeExit reativa{[this] { qryDestinatario.enableControls(); }};
    for (qryDestinatario.first(); !qryDestinatario.eof() && !existe; qryDestinatario.next())
        existe = qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1;
    qryDestinatario.first();
    return existe;
}

// Commits a row still being edited or inserted, and does nothing in other states. The handlers
// call it before they move the cursor or start another edit.
void TF_Notify::postaDestinatario()
{
    if (qryDestinatario.state() == db::DatasetState::Edit || qryDestinatario.state() == db::DatasetState::Insert)
        qryDestinatario.post();
}

void TF_Notify::btnEnviarClick()
{
    if (ui::dialogs().confirm(QStringLiteral("Deseja Enviar as Notificações?")) != ui::Button::Yes)
        return;
    // A mark just clicked may still be pending in the grid; posting it here lets the check and the
    // list below see it.
    postaDestinatario();
    if (!existeDestinatarioSelecionado()) {
        ui::dialogs().warning(
            QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
        return;
    }
    try {
        alimentarListaNotificacoes();
        // Addresses are stored only after validation has accepted the list, and before the
        // notifications are queued.
        if (validarListaDeEmail(listaNotificacoes)) {
            salvarEmailsDestinatarios(listaNotificacoes);
            if (notificar(listaNotificacoes))
                ui::dialogs().warning(QStringLiteral("Notificações Geradas com Sucesso!"));
        }
    } catch (const Error& e) {
        // notificacoes points into the list, so the two are reset together or it would dangle.
        // Returning here leaves the form open with the user's text, ready for another attempt.
        listaNotificacoes.clear();
        notificacoes = nullptr;
        ui::dialogs().warning(QStringLiteral("Erro: ") + e.message());
        return;
    }
    listaNotificacoes.clear();
    notificacoes = nullptr;
    B_SairClick(B_Sair);
}

void TF_Notify::btnEmailDestinatarioClick()
{
    postaDestinatario();
    if (qryDestinatario.isEmpty())
        return;
    // The row enters edit mode before the search opens; cancelling the search therefore has to
    // cancel the edit, as done below.
    qryDestinatario.edit();
    const double codigo = qryDestinatario.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat();
    // The excluded type is compared after NVL, so addresses without a type count as 'PE': if 'PE'
    // is excluded, they disappear from the search as well.
    const QString excluido = tipoExcluidoPesquisaEmail(idProcesso);
    const QString sql = QStringLiteral("SELECT EE.EMAIL \"Email\", ") + legendasTiposNotify(QStringLiteral("NVL(EE.TIPO_MAIL, 'PE')"))
                      + QStringLiteral(" \"Tipo de Email\""
                                       " FROM KAVRO_VEN.ENTIDADE_EMAIL EE"
                                       " JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = EE.ID_ENTIDADE"
                                       " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE"
                                       " AND NVL(EE.TIPO_MAIL, 'PE') <> :TIPO_EXCLUIDO");
    const QVariant escolhido =
        pesquisaNotify().Open(sql, 1, 1, 1, framework::pgWordSearch, [codigo, excluido](db::Query& q) {
            q.paramByName(QStringLiteral("CODIGO_ENTIDADE")).setAsFloat(codigo);
            q.paramByName(QStringLiteral("TIPO_EXCLUIDO")).setAsString(excluido);
        });
    if (!escolhido.isValid() || escolhido.isNull()) {
        qryDestinatario.cancel();
        return;
    }
    db::Field& email = qryDestinatario.fieldByName(QStringLiteral("EMAIL"));
    // The chosen address is added to those already in the cell rather than replacing them.
    email.setValue(juntaEnderecoNotify(email.asString(), escolhido.toString()));
    qryDestinatario.post();
}

void TF_Notify::btnLocalizarAssuntoClick()
{
    const double processo = idProcesso;
    const QVariant escolhido = pesquisaNotify().Open(
        QStringLiteral("SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\""
                       " FROM KAVRO.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO"),
        1, 2, 1, framework::pgWordSearch,
        [processo](db::Query& q) { q.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(processo); });
    if (!escolhido.isValid() || escolhido.isNull())
        return;
    // The search returns a single value, the text's id, so subject and message are read again by
    // that id. A text that is no longer there leaves the form unchanged.
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT ASSUNTO, MENSAGEM FROM KAVRO.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO";
    q.paramByName(QStringLiteral("ID_AUTO_TEXTO")).setAsFloat(escolhido.toDouble());
    q.open();
    if (q.isEmpty())
        return;
    // The stored subject replaces the typed one, whereas the message is appended as a new
    // paragraph, preserving what the user has written.
    edtAssunto->setText(q.fieldByName(QStringLiteral("ASSUNTO")).asString());
    meMensagens->appendPlainText(q.fieldByName(QStringLiteral("MENSAGEM")).asString());
}

void TF_Notify::btnAnexarArquivoClick()
{
    ui::FileChooserRequest pedido;
    pedido.kind = ui::FileChooserKind::Open;
    pedido.filter = QStringLiteral("*.*|*.*");
    const QString caminho = ui::dialogs().openFile(pedido);
    // An empty path means the dialog was cancelled; a typed name that does not exist is ignored in
    // the same way.
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return;
    const TAnexo anexo{QFileInfo(caminho).fileName(), caminho, getTamanhoArquivoFormatado(caminho), 0};
    // The tree gains a line only when the list accepted the file, which keeps the two in step.
    if (adicionarAnexo(anexo, 0))
        lvAnexos->addTopLevelItem(new QTreeWidgetItem(QStringList{anexo.nomeArquivo, anexo.tamanhoArquivo}));
}

void TF_Notify::btnRemoverAnexoClick()
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    // The name is copied first because deleting the item, which also takes it out of the tree,
    // destroys its text.
    const QString nome = item->text(0);
    delete item;
    removerAnexo(nome);
}

void TF_Notify::lvAnexosDblClick()
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    // The tree shows only name and size, so the path has to come from listaAnexos. An entry with a
    // blank path opens nothing.
    for (const TAnexo& a : listaAnexos)
        if (a.nomeArquivo.compare(item->text(0), Qt::CaseInsensitive) == 0) {
            if (!a.caminhoArquivo.trimmed().isEmpty())
                core::abreArquivo(a.caminhoArquivo.trimmed());
            return;
        }
}

// Passes each row's mark through novo and writes only those that change, so unchanged rows are not
// edited or posted. novo is a plain function pointer, so the lambdas handed in cannot capture
// anything.
void TF_Notify::marcaDestinatarios(int (*novo)(int atual))
{
    postaDestinatario();
    qryDestinatario.disableControls();
    const db::ScopeExit reativa{[this] { qryDestinatario.enableControls(); }};
    for (qryDestinatario.first(); !qryDestinatario.eof(); qryDestinatario.next()) {
        db::Field& marca = qryDestinatario.fieldByName(QStringLiteral("SELECIONADO"));
        const int atual = marca.asInteger();
        const int valor = novo(atual);
        if (valor == atual)
            continue;
        qryDestinatario.edit();
        marca.setValue(valor);
        qryDestinatario.post();
    }
    qryDestinatario.first();
}

void TF_Notify::b_SelecionarTodosClick()
{
    marcaDestinatarios([](int atual) { return atual == 0 ? 1 : atual; });
}

void TF_Notify::b_DesmarcarTodosClick()
{
    marcaDestinatarios([](int atual) { return atual == 1 ? 0 : atual; });
}

// Turns 0 into 1 and any other value into 0, so after an inversion the marks hold only 0 or 1.
void TF_Notify::b_InverterSelecaoClick()
{
    marcaDestinatarios([](int atual) { return atual != 0 ? 0 : 1; });
}

} // namespace kavro::integrations
