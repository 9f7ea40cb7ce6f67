/*
 * Lets a user pick a company and an emitting carrier, type a CT-e number range and void it through
 * the fiscal-document service. The constructor builds the queries and widgets, and FormShow opens
 * them and starts the row to be typed. The emitter's code resolves to a carrier whose id goes into
 * that row, and the same id filters the list of earlier voidings. On sending, the row is checked,
 * the request goes out, and a callback stores the row once a protocol exists. The last protocol
 * and message live in unit-wide strings that outlast the dialog, and a preset emitter must be set
 * before FormShow.
 */
#include "edoc/gerenciador/dialogos/U_Inutilizacao_CTe.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Texto.h"
#include "edoc/gerenciador/dialogos/TelaInutilizacao.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "edoc/rotas/servico/RegrasInutilizacao.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/NumEdit.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace kavro::edoc {
namespace {

// Function-local static, built on first use and shared by every dialog instance. It is returned by
// reference because setarProtocolo assigns through it.
QString& protocoloInutilizacaoCTe()
{
    static QString p;
    return p;
}

// Same scheme as the protocol: setarRetorno writes here, and the text can still be read after the
// dialog is gone.
QString& retornoInutilizacaoCTe()
{
    static QString r;
    return r;
}

// The carriers that issue CT-e (entities with a carrier row marked so).
const char* const kCondicaoTransportadorCTe =
    " EXISTS (SELECT 1 FROM KAVRO_VEN.TRANSPORTADORA T WHERE T.ID_ENTIDADE = E.ID_ENTIDADE"
    " AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)";

// A default-constructed value means "not found": idEntidade is then a null QVariant, which is what
// callers test or pass on to colocaEmitente.
struct TransportadorCTe {
    QVariant idEntidade;
    QVariant codigo;
    QString nome;
    QString cnpj;   // digits
};

// Resolves a typed or searched code. The carrier condition is part of the query, so the code of an
// entity that does not issue CT-e gives the empty result, just like an unknown code.
TransportadorCTe transportadorPorCodigoCTe(double codigo)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, E.CPF_CNPJ FROM KAVRO_VEN.ENTIDADE E"
            << " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE AND" << kCondicaoTransportadorCTe;
    q.paramByName("CODIGO_ENTIDADE").setAsFloat(codigo);
    q.open();
    if (q.eof())
        return {};
    return {q.fieldByName("ID_ENTIDADE").value(), q.fieldByName("CODIGO_ENTIDADE").value(), q.fieldByName("NOME").asString(),
            core::somenteNumeros(q.fieldByName("CPF_CNPJ").asString())};
}

// Reads the entity behind an id already held in the row, so the carrier condition is not applied
// again. The sending step uses it to get the CNPJ of the chosen emitter.
TransportadorCTe transportadorPorIdCTe(const QVariant& idEntidade)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, E.CPF_CNPJ FROM KAVRO_VEN.ENTIDADE E"
            << " WHERE E.ID_ENTIDADE = :ID_ENTIDADE";
    q.paramByName("ID_ENTIDADE").setValue(idEntidade);
    q.open();
    if (q.eof())
        return {};
    return {q.fieldByName("ID_ENTIDADE").value(), q.fieldByName("CODIGO_ENTIDADE").value(), q.fieldByName("NOME").asString(),
            core::somenteNumeros(q.fieldByName("CPF_CNPJ").asString())};
}

// The carrier whose CNPJ digits are the company's: the company's own carrier.
TransportadorCTe transportadorProprioCTe(double codigoEmpresa)
{
    db::Query empresa(QStringLiteral("Data_Base"));
    empresa.sql() << "SELECT CGC FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    empresa.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    empresa.open();
    // A missing company and a blank CGC both end as an empty string and return early. Without that
    // exit, the empty text would equal the digits of a carrier that has no CPF_CNPJ, and that
    // carrier would be taken as the company's own.
    const QString cnpj = empresa.eof() ? QString() : core::somenteNumeros(empresa.fieldByName("CGC").asString());
    if (cnpj.isEmpty())
        return {};
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, E.CPF_CNPJ FROM KAVRO_VEN.ENTIDADE E WHERE"
            << kCondicaoTransportadorCTe << " ORDER BY E.ID_ENTIDADE";
    // The CNPJ is compared here and not in the SQL because the two columns may be punctuated
    // differently: "12.345/01" and "1234501" both reduce to "1234501". With duplicates, the order
    // by ID_ENTIDADE makes the lowest id win on each run.
    q.open();
    for (; !q.eof(); q.next())
        if (core::somenteNumeros(q.fieldByName("CPF_CNPJ").asString()) == cnpj)
            return {q.fieldByName("ID_ENTIDADE").value(), q.fieldByName("CODIGO_ENTIDADE").value(),
                    q.fieldByName("NOME").asString(), cnpj};
    return {};
}

// Format 'f' with no decimals keeps large numbers whole: 1234567 gives "1234567", where the
// default format would give "1.23457e+06". A null field gives an empty string, not "0".
QString textoNumeroCTe(const db::Field& f) { return f.isNull() ? QString() : QString::number(f.asFloat(), 'f', 0); }

} // namespace

QString protocoloUltimaInutilizacaoCTe() { return protocoloInutilizacaoCTe(); }
QString retornoUltimaInutilizacaoCTe() { return retornoInutilizacaoCTe(); }
// Empties both strings in place; the getters then return empty text until the next voiding writes
// them.
void limpaUltimaInutilizacaoCTe()
{
    protocoloInutilizacaoCTe().clear();
    retornoInutilizacaoCTe().clear();
}

// Sets up queries, widgets and connections without opening a dataset. FormShow does the opening,
// so the dialog holds no data before it is shown.
TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(QWidget* parent) : framework::TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_Inutilizacao_CTe"));
    setWindowTitle(QStringLiteral("Inutilização CTe"));
    resize(820, 520);

    Q_Inutilizacao.setObjectName(QStringLiteral("Q_Inutilizacao"));
    // WHERE 1 = 0 brings the column layout and no rows; the row is added by append. NOME_EMITENTE
    // comes from the join and serves the screen, so the insert below leaves it out.
    Q_Inutilizacao.sql() << "SELECT I.ID_CTE_INUTILIZACAO, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO,"
                         << "       I.USUARIO_CRIACAO, I.MOTIVO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO, I.ID_ENTIDADE_EMIT,"
                         << "       E.NOME NOME_EMITENTE"
                         << "  FROM KAVRO_FIS.CTE_INUTILIZACAO I"
                         << "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = I.ID_ENTIDADE_EMIT"
                         << " WHERE 1 = 0";
    Q_Inutilizacao.setCachedUpdates(true);
    UpdInutilizacao.setObjectName(QStringLiteral("UpdInutilizacao"));
    // The select is a join, so the stored columns are spelled out here. Creation date and user
    // come from the database (SYSDATE, USER) at the moment of the insert, not from the time the
    // row was started.
    UpdInutilizacao.insertSQL() << "INSERT INTO KAVRO_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL,"
                                << " NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO,"
                                << " ID_ENTIDADE_EMIT)"
                                << " VALUES (:ID_CTE_INUTILIZACAO, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER,"
                                << " :MOTIVO, :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :ID_ENTIDADE_EMIT)";
    Q_Inutilizacao.setUpdateObject(&UpdInutilizacao);
    // The id is taken when the row starts, not when it is stored, so a row that is abandoned
    // leaves a gap in the sequence.
    Q_Inutilizacao.onNewRecord = [](db::Query& q) {
        q.fieldByName("ID_CTE_INUTILIZACAO").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIS.SQ_CTE_INUTILIZACAO")));
    };
    // a company without a carrier of its own voids without a company
    Q_Inutilizacao.beforePost = [this](db::Query& q) {
        // inutiliza writes the selected company into the row in all cases; the decision to keep it
        // falls here, just before the post, from the id that FormShow or setarEmitenteDefault last
        // recorded.
        if (idEmitenteProprio_ == 0)
            q.fieldByName("CODIGO_EMPRESA").clear();
    };

    Q_Inutilizacoes.setObjectName(QStringLiteral("Q_Inutilizacoes"));
    // DATA_CRIACAO has a resolution of one second, so the id breaks ties between ranges stored
    // within the same second. Rows without a protocol are left out.
    Q_Inutilizacoes.sql() << "SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO,"
                          << "       I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO, I.ID_CTE_INUTILIZACAO"
                          << "  FROM KAVRO_FIS.CTE_INUTILIZACAO I"
                          << " WHERE I.ID_ENTIDADE_EMIT = :ID_ENTIDADE_EMIT"
                          << "   AND I.NUMERO_PROTOCOLO IS NOT NULL"
                          << " ORDER BY I.DATA_CRIACAO DESC, I.ID_CTE_INUTILIZACAO DESC";
    Q_Inutilizacoes.readOnly = true;

    Q_Empresas.setObjectName(QStringLiteral("Q_Empresas"));
    Q_Empresas.sql() << "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA E"
                     << " WHERE E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)";
    Q_Empresas.readOnly = true;

    b_Inutilizar = botaoInutilizar(*this, [this] { inutiliza(); });

    auto* layout = new QVBoxLayout(clientArea());
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Empresa"), clientArea()), 0, 0);
    cbEmpresa = new QComboBox(clientArea());
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    campos->addWidget(cbEmpresa, 0, 1, 1, 4);
    // activated fires on a choice by the user and not when code changes the index, so filling the
    // combo in abreEmpresas does not run cbEmpresaCloseUp.
    ui::connectGuarded(cbEmpresa, &QComboBox::activated, this, [this] { cbEmpresaCloseUp(cbEmpresa); });

    campos->addWidget(new QLabel(QStringLiteral("Emitente"), clientArea()), 1, 0);
    edtEmitente = new framework::TNumEdit(clientArea());
    edtEmitente->setObjectName(QStringLiteral("edtEmitente"));
    edtEmitente->setDecimals(0);
    campos->addWidget(edtEmitente, 1, 1);
    btnEmitente = new QToolButton(clientArea());
    btnEmitente->setObjectName(QStringLiteral("btnEmitente"));
    btnEmitente->setText(QStringLiteral("..."));
    campos->addWidget(btnEmitente, 1, 2);
    lblNomeEmitente = new QLabel(clientArea());
    lblNomeEmitente->setObjectName(QStringLiteral("lblNomeEmitente"));
    campos->addWidget(lblNomeEmitente, 1, 3, 1, 2);
    // editingFinished comes from Return or from losing focus, not from a value set by code. That
    // is why the methods that call setValue on this edit call edtEmitenteExit themselves.
    ui::connectGuarded(edtEmitente, &QLineEdit::editingFinished, this, [this] { edtEmitenteExit(edtEmitente); });
    ui::connectGuarded(btnEmitente, &QToolButton::clicked, this, [this] { btnEmitenteClick(btnEmitente); });
    new framework::TeclaPesquisa(edtEmitente, btnEmitente, true);

    auto editor = [this, campos](const char* nome, const QString& rotulo, const char* campo, int linha, int coluna) {
        return campoInutilizacao(clientArea(), campos, &DS_Inutilizacao, nome, rotulo, campo, linha, coluna);
    };
    edtSerie = editor("edtSerie", QStringLiteral("Série"), "SERIE", 2, 0);
    edtFaixaInicial = editor("edtFaixaInicial", QStringLiteral("Faixa Inicial"), "NUMERO_INICIAL", 2, 2);
    edtFaixaFinal = editor("edtFaixaFinal", QStringLiteral("Faixa Final"), "NUMERO_FINAL", 3, 2);
    edtMotivo = editor("edtMotivo", QStringLiteral("Motivo"), "MOTIVO", 4, 0);
    // the reason holds at most 60 characters (the field's own length would set the edit's)
    edtMotivo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^.{0,60}$"), QRegularExpression::DotMatchesEverythingOption), edtMotivo));
    // The shared helper places the edit as it does the others; it is taken out and put back so
    // that it spans four columns.
    campos->removeWidget(edtMotivo);
    campos->addWidget(edtMotivo, 4, 1, 1, 4);
    layout->addLayout(campos);
    FirstTabField = edtSerie;

    gridInutilizacoes = new framework::TDBGrid(clientArea());
    gridInutilizacoes->setObjectName(QStringLiteral("gridInutilizacoes"));
    gridInutilizacoesDados = new db::DatasetModel(&DS_Inutilizacoes, this);
    montaListaInutilizacoes(gridInutilizacoes, gridInutilizacoesDados, false);
    layout->addWidget(gridInutilizacoes, 1);
}

TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() = default;

// Merely stores the code; FormShow reads it, so a call made after the dialog is shown has no
// effect on that showing. Zero or less means no preset.
void TF_Inutilizacao_CTe::fncSetEmitente(double pEmitente) { emitentePreset_ = pEmitente; }

void TF_Inutilizacao_CTe::gerenciaChamadaInutilizacao(double /*id_entidade*/, double /*codigoEmpresa*/) {}

// With nothing selected, currentData is invalid and this returns 0.
double TF_Inutilizacao_CTe::empresaSelecionada() const { return cbEmpresa->currentData().toDouble(); }

void TF_Inutilizacao_CTe::abreEmpresas()
{
    Q_Empresas.close();
    Q_Empresas.open();
    // The query has no ORDER BY, so the entries are gathered and sorted by their text. Padding to
    // two digits keeps codes up to 99 in numeric order: 3 becomes "(03) " and sorts before "(12)
    // ", while an unpadded "(3) " would come after it.
    std::vector<std::pair<QString, double>> itens;
    for (Q_Empresas.first(); !Q_Empresas.eof(); Q_Empresas.next()) {
        const double codigo = Q_Empresas.fieldByName("CODIGO_EMPRESA").asFloat();
        itens.emplace_back(QStringLiteral("(%1) ").arg(qint64(codigo), 2, 10, QLatin1Char('0'))
                               + Q_Empresas.fieldByName("RAZAO_SOCIAL").asString(),
                           codigo);
    }
    std::sort(itens.begin(), itens.end());
    cbEmpresa->clear();
    for (const auto& [texto, codigo] : itens)
        cbEmpresa->addItem(texto, codigo);
    // Starts on the session's company. If that company is not among the permitted ones, findData
    // returns -1, the combo shows no selection and empresaSelecionada gives 0.
    cbEmpresa->setCurrentIndex(cbEmpresa->findData(core::empresaAtual().toDouble()));
}

// The order matters: the row must exist before an emitter can be written into it, and the combo
// must be filled before empresaSelecionada is used to look up the company's own carrier.
void TF_Inutilizacao_CTe::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid5::FormShow(Sender);
    Q_Inutilizacao.close();
    Q_Inutilizacao.open();
    Q_Inutilizacao.append();
    abreEmpresas();
    if (!Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").isNull())
        atualizaGrid();
    if (emitentePreset_ > 0) {
        // the company keeps its own carrier in mind for the stored row, whoever issues
        idEmitenteProprio_ = transportadorProprioCTe(empresaSelecionada()).idEntidade.toDouble();
        // setValue alone does not resolve the code, so the exit step is called by hand to fill the
        // name, the row's emitter and the list.
        edtEmitente->setValue(emitentePreset_);
        edtEmitenteExit(edtEmitente);
        if (edtSerie->isVisible())
            edtSerie->setFocus();
    } else {
        setarEmitenteDefault();
    }
}

// The one place that writes the emitter into the row, keeping id and name together. A null id
// clears the field, which inutiliza later reports to the range check as "no emitter".
void TF_Inutilizacao_CTe::colocaEmitente(const QVariant& idEntidade, const QString& nome)
{
    Q_Inutilizacao.edit();
    if (idEntidade.isNull())
        Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").clear();
    else
        Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").setValue(idEntidade);
    Q_Inutilizacao.fieldByName("NOME_EMITENTE").setAsString(nome);
}

// Looks up the carrier of the selected company and offers it as emitter. idEmitenteProprio_ is
// reset first, so a company without its own carrier does not inherit the id of the one selected
// before.
void TF_Inutilizacao_CTe::setarEmitenteDefault()
{
    idEmitenteProprio_ = 0;
    const TransportadorCTe proprio = transportadorProprioCTe(empresaSelecionada());
    if (!proprio.idEntidade.isNull()) {
        colocaEmitente(proprio.idEntidade, proprio.nome);
        idEmitenteProprio_ = proprio.idEntidade.toDouble();
        // A code already in the edit is kept, and the exit step below resolves it again, so the
        // edit has the last word. With 25 typed and the company's own carrier being 10, the row is
        // emitted by 25 while idEmitenteProprio_ holds the id of carrier 10.
        if (edtEmitente->Value() == 0)
            edtEmitente->setValue(proprio.codigo.toDouble());
    }
    edtEmitenteExit(edtEmitente);
}

// Turns the code in the edit into the row's emitter and reloads the list. Code 0 skips the query
// and, like an unknown code, clears the emitter.
void TF_Inutilizacao_CTe::edtEmitenteExit(QObject* /*Sender*/)
{
    const double codigo = edtEmitente->Value();
    const TransportadorCTe t = codigo != 0 ? transportadorPorCodigoCTe(codigo) : TransportadorCTe{};
    if (codigo != 0)
        lblNomeEmitente->setText(t.nome);
    colocaEmitente(t.idEntidade, t.nome);
    atualizaGrid();
}

void TF_Inutilizacao_CTe::btnEmitenteClick(QObject* /*Sender*/)
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    // Uses the same carrier condition as transportadorPorCodigoCTe, so a code offered by the
    // search also resolves afterwards.
    p.sql = QStringLiteral("SELECT E.CODIGO_ENTIDADE \"Emitente\", E.NOME \"Razão Social\" FROM KAVRO_VEN.ENTIDADE E WHERE")
        + QLatin1String(kCondicaoTransportadorCTe) + QStringLiteral(" ORDER BY E.NOME");
    const QVariant escolhido = framework::abrePesquisa(p);
    if (!escolhido.isNull()) {
        const TransportadorCTe t = transportadorPorCodigoCTe(escolhido.toDouble());
        colocaEmitente(t.idEntidade, t.nome);
        edtEmitente->setValue(escolhido.toDouble());
    }
    // Runs after a cancelled search too; the code still in the edit is then simply resolved again.
    edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::cbEmpresaCloseUp(QObject* /*Sender*/)
{
    atualizaGrid();
    setarEmitenteDefault();
}

// The query is closed before its parameter changes and then reopened. With no emitter the
// parameter is null, and since a comparison with NULL matches no row, the list is empty.
void TF_Inutilizacao_CTe::atualizaGrid()
{
    Q_Inutilizacoes.close();
    Q_Inutilizacoes.paramByName("ID_ENTIDADE_EMIT").setValue(Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").value());
    Q_Inutilizacoes.open();
}

// Goes through the button so that a call from code takes the same path as a press; a disabled
// button ignores it.
void TF_Inutilizacao_CTe::b_InutilizarClick(QObject* /*Sender*/) { b_Inutilizar->click(); }

// Checks the row and completes it before sending. ExecutaOnExit comes before the fields are read,
// so whatever it changes in the row is already part of the range that is checked.
void TF_Inutilizacao_CTe::inutiliza()
{
    try {
        ExecutaOnExit();
        const FaixaInutilizacao faixa{Q_Inutilizacao.fieldByName("NUMERO_INICIAL").value(),
                                      Q_Inutilizacao.fieldByName("NUMERO_FINAL").value(),
                                      Q_Inutilizacao.fieldByName("SERIE").asString(),
                                      Q_Inutilizacao.fieldByName("MOTIVO").asString(),
                                      true,
                                      !Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").isNull()};
        verificaFaixaOuAborta(faixa);
        Q_Inutilizacao.edit();
        // Set after the check, so a refused range leaves the row's company untouched.
        Q_Inutilizacao.fieldByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        relancaErroInutilizacao(e);
    }
    // Placed after the try block: errors while sending are handled inside enviarInutilizacaoCTe
    // and do not pass through relancaErroInutilizacao here.
    enviarInutilizacaoCTe(textoNumeroCTe(Q_Inutilizacao.fieldByName("NUMERO_INICIAL")),
                          textoNumeroCTe(Q_Inutilizacao.fieldByName("NUMERO_FINAL")), empresaSelecionada(),
                          Q_Inutilizacao.fieldByName("SERIE").asString(), Q_Inutilizacao.fieldByName("MOTIVO").asString());
}

void TF_Inutilizacao_CTe::enviarInutilizacaoCTe(const QString& numeroInicial, const QString& numeroFinal, double codigoEmpresa,
                                                const QString& serie, const QString& motivo)
{
    // These three steps stand before the try, so an exception from them goes straight to the
    // caller and not to falhaEnvioInutilizacao.
    const ParametrosServicoInutilizacao p = leParametrosServicoInutilizacao(codigoEmpresa);
    inutilizacaoPeloServicoOuAborta(DocumentoInutilizacao::CTe, p, codigoEmpresa);
    const TransportadorCTe emitente = transportadorPorIdCTe(Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").value());
    try {
        // The CNPJ sent is that of the chosen emitter, not of the selected company, because a
        // carrier other than the company's own may be issuing.
        const PedidoInutilizacao pedido{QString::number(p.ano), emitente.cnpj, QString(), serie, numeroInicial, numeroFinal, motivo};
        // The callback receives the protocol, writes it into the row and stores the row in a
        // transaction. It returns the row's id, which together with the table and column names
        // identifies the stored record.
        const RegistroInutilizacao registro{QStringLiteral("KAVRO_FIS.CTE_INUTILIZACAO"), QStringLiteral("ID_CTE_INUTILIZACAO"),
                                            [this](const QString& protocolo) {
                                                Q_Inutilizacao.edit();
                                                Q_Inutilizacao.fieldByName("NUMERO_PROTOCOLO").setAsString(protocolo);
                                                const double id = Q_Inutilizacao.fieldByName("ID_CTE_INUTILIZACAO").asFloat();
                                                framework::gravaEmTransacao(Q_Inutilizacao, OnCommit, [this] { Q_Inutilizacao.edit(); });
                                                return id;
                                            }};
        InutilizacaoServico rota(p, InutilizacaoServico::Documento::CTe);
        const ResultadoInutilizacao r = inutilizarFaixa(rota, pedido, registro);
        // Both values are kept before the message box opens, so they can already be read while it
        // is on screen.
        setarProtocolo(r.protocolo);
        setarRetorno(r.mensagem);
        novaLinha();
        ui::dialogs().information(r.mensagem);
        // The typed fields are emptied for the next range while the emitter set by novaLinha
        // stays. The reload that follows lets the list show the range just stored.
        for (const char* campo : {"SERIE", "NUMERO_INICIAL", "NUMERO_FINAL", "MOTIVO"})
            Q_Inutilizacao.fieldByName(QLatin1String(campo)).clear();
        atualizaGrid();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        falhaEnvioInutilizacao(e);
    }
}

// The next row keeps the emitter and the company of the stored one.
void TF_Inutilizacao_CTe::novaLinha()
{
    // Both values are read before append, because afterwards the fields belong to the new, empty
    // row.
    const QVariant emitente = Q_Inutilizacao.fieldByName("ID_ENTIDADE_EMIT").value();
    const QString nome = Q_Inutilizacao.fieldByName("NOME_EMITENTE").asString();
    Q_Inutilizacao.append();
    colocaEmitente(emitente, nome);
}

void TF_Inutilizacao_CTe::setarProtocolo(const QString& protocolo) { protocoloInutilizacaoCTe() = protocolo; }

void TF_Inutilizacao_CTe::setarRetorno(const QString& retorno) { retornoInutilizacaoCTe() = retorno; }

} // namespace kavro::edoc
