/*
 * Voids a range of NF-e or NFS-e numbers for the session's company and lists the ranges that
 * already have a protocol. A unit-wide type, zero for NF-e and anything else for NFS-e, decides
 * the list's filter and the document kind, so it must be set before the form is shown. inutiliza
 * checks the typed row and hands it to enviarInutilizacaoEdoc, which picks a road: the service, or
 * a component supplied by the manager or the company. Both roads use the same callback, which
 * stores the row with its protocol through gravaEntrada.
 */
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/gerenciador/dialogos/TelaInutilizacao.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/rotas/servico/RegrasInutilizacao.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/ErrorHandler.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// Shared by all instances and kept until setarTipoInutilizacao changes it, so a type set for one
// showing still holds for the next.
double& tipoEdocInutilizacao()
{
    static double t = 0;
    return t;
}

// Protocol of the last voiding made through the service; the component road does not write it.
QString& protocoloEdocInutilizacao()
{
    static QString p;
    return p;
}

// Whole digits without an exponent, so 1500000 gives "1500000" and not "1.5e+06"; a null field
// gives an empty string.
QString textoNumeroEdoc(const db::Field& f) { return f.isNull() ? QString() : QString::number(f.asFloat(), 'f', 0); }

// Holds the installed factory. While none is installed it is empty and tests as false, which
// rotaInutilizacaoDoDialogo relies on.
RotaInutilizacaoDoGerenciador& rotaInutilizacaoDoGerenciador()
{
    static RotaInutilizacaoDoGerenciador rota;
    return rota;
}

// The native manager's road when one is shown, else the company's component.
std::unique_ptr<IRotaInutilizacao> rotaInutilizacaoDoDialogo(int codigoEmpresa)
{
    // Null can mean two things here, no factory installed or a factory that has no road to offer
    // at the moment, and both fall back to the company's component.
    std::unique_ptr<IRotaInutilizacao> rota = rotaInutilizacaoDoGerenciador() ? rotaInutilizacaoDoGerenciador()() : nullptr;
    // std::move is needed because the conditional is not a plain return of a local, and a
    // unique_ptr cannot be copied.
    return rota ? std::move(rota) : rotaInutilizacaoNFeEmpresa(codigoEmpresa);
}

} // namespace

// Replaces the previous factory; installing an empty one brings back the company's component.
void instalaRotaInutilizacaoDoGerenciador(RotaInutilizacaoDoGerenciador rota) { rotaInutilizacaoDoGerenciador() = std::move(rota); }

double tipoInutilizacaoEdoc() { return tipoEdocInutilizacao(); }
QString protocoloUltimaInutilizacaoEdoc() { return protocoloEdocInutilizacao(); }

// Prepares queries, widgets and the button's callback; the datasets are opened in FormShow.
TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(QWidget* parent) : framework::TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_Inutilizacao_eDoc"));
    setWindowTitle(QStringLiteral("Inutilização"));
    resize(820, 520);

    Q_Inutilizacoes.setObjectName(QStringLiteral("Q_Inutilizacoes"));
    // With TIPO 0 the list has all the company's series; otherwise it is limited to the series
    // that PARAMETROS holds for NFS-e. If that series is not filled in, the comparison matches
    // nothing and the list is empty.
    Q_Inutilizacoes.sql() << "SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO,"
                          << "       I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO,"
                          << "       CASE I.INDICADOR_OPERACAO WHEN 0 THEN '0 - Entrada' WHEN 1 THEN '1 - Saída' END OPERACAO,"
                          << "       I.ID_INUTILIZACAO_NFE"
                          << "  FROM KAVRO_MAT.INUTILIZACAO_NFE I"
                          << " WHERE I.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                          << "   AND I.NUMERO_PROTOCOLO IS NOT NULL"
                          << "   AND (:TIPO = 0 OR I.SERIE = (SELECT P.SERIE_NFSE FROM KAVRO_VEN.PARAMETROS P"
                          << "                                 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA))"
                          << " ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC";
    Q_Inutilizacoes.readOnly = true;

    Q_inutilizacaoEdoc.setObjectName(QStringLiteral("Q_inutilizacaoEdoc"));
    // Opens with no rows and serves as the layout of the entry; storing goes through the insert
    // below, which adds the date and user from the database.
    Q_inutilizacaoEdoc.sql() << "SELECT ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, CODIGO_EMPRESA,"
                             << "       NUMERO_PROTOCOLO, INDICADOR_OPERACAO"
                             << "  FROM KAVRO_MAT.INUTILIZACAO_NFE WHERE 1 = 0";
    Q_inutilizacaoEdoc.setCachedUpdates(true);
    UpdInutilizacaoEdoc.setObjectName(QStringLiteral("UpdInutilizacaoEdoc"));
    UpdInutilizacaoEdoc.insertSQL() << "INSERT INTO KAVRO_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL,"
                                    << " NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO,"
                                    << " INDICADOR_OPERACAO)"
                                    << " VALUES (:ID_INUTILIZACAO_NFE, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER,"
                                    << " :MOTIVO, :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :INDICADOR_OPERACAO)";
    Q_inutilizacaoEdoc.setUpdateObject(&UpdInutilizacaoEdoc);
    // the operation is the one chosen when the row starts
    Q_inutilizacaoEdoc.onNewRecord = [this](db::Query& q) {
        q.fieldByName("ID_INUTILIZACAO_NFE").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_INUTILIZACAO_NFE")));
        // The combo's index is itself the stored value: 0 for "0 - Entrada", 1 for "1 - Saída".
        // Reordering its items would change what is stored. The combo is created further down, so
        // no row may start before the constructor has finished.
        q.fieldByName("INDICADOR_OPERACAO").setAsInteger(cbOperacao->currentIndex());
    };

    b_Inutilizar = botaoInutilizar(*this, [this] { inutiliza(); });

    auto* layout = new QVBoxLayout(clientArea());
    auto* campos = new QGridLayout;
    auto editor = [this, campos](const char* nome, const QString& rotulo, const char* campo, int linha, int coluna) {
        return campoInutilizacao(clientArea(), campos, &DS_inutilizacaoEdoc, nome, rotulo, campo, linha, coluna);
    };
    edtSerie = editor("edtSerie", QStringLiteral("Série"), "SERIE", 0, 0);
    edtFaixaInicial = editor("edtFaixaInicial", QStringLiteral("Faixa Inicial"), "NUMERO_INICIAL", 0, 2);
    edtFaixaFinal = editor("edtFaixaFinal", QStringLiteral("Faixa Final"), "NUMERO_FINAL", 0, 4);
    campos->addWidget(new QLabel(QStringLiteral("Operação"), clientArea()), 1, 0);
    cbOperacao = new QComboBox(clientArea());
    cbOperacao->setObjectName(QStringLiteral("cbOperacao"));
    cbOperacao->addItems({QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    cbOperacao->setCurrentIndex(1);
    // Keeps the combo out of the Tab order, so Tab passes it by on the way through the edits; it
    // can still be opened with the mouse.
    cbOperacao->setFocusPolicy(Qt::NoFocus);
    campos->addWidget(cbOperacao, 1, 1);
    edtMotivo = editor("edtMotivo", QStringLiteral("Motivo"), "MOTIVO", 2, 0);
    // Moved from the cell the helper gave it to one that spans five columns.
    campos->removeWidget(edtMotivo);
    campos->addWidget(edtMotivo, 2, 1, 1, 5);
    layout->addLayout(campos);
    FirstTabField = edtSerie;

    gridInutilizacoes = new framework::TDBGrid(clientArea());
    gridInutilizacoes->setObjectName(QStringLiteral("gridInutilizacoes"));
    gridInutilizacoesDados = new db::DatasetModel(&DS_Inutilizacoes, this);
    montaListaInutilizacoes(gridInutilizacoes, gridInutilizacoesDados, true);
    layout->addWidget(gridInutilizacoes, 1);
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) { tipoEdocInutilizacao() = pnota_servico_eletronica; }

// The list is opened first and the empty entry after it; the type must already be set, since the
// list's filter reads it.
void TF_Inutilizacao_eDoc::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid5::FormShow(Sender);
    abreInutilizacoes();
    abreEntrada();
}

void TF_Inutilizacao_eDoc::abreInutilizacoes()
{
    Q_Inutilizacoes.close();
    Q_Inutilizacoes.paramByName("CODIGO_EMPRESA").setAsFloat(core::empresaAtual().toDouble());
    // Any type other than zero is sent as 1, because the SQL just asks whether TIPO is 0.
    Q_Inutilizacoes.paramByName("TIPO").setAsInteger(tipoInutilizacaoEdoc() == 0 ? 0 : 1);
    Q_Inutilizacoes.open();
}

// Reopening a query that matches no rows leaves the entry empty and drops whatever was typed. No
// row is appended here.
void TF_Inutilizacao_eDoc::abreEntrada()
{
    Q_inutilizacaoEdoc.close();
    Q_inutilizacaoEdoc.open();
}

void TF_Inutilizacao_eDoc::b_InutilizarClick(QObject* /*Sender*/) { b_Inutilizar->click(); }

// Reads the fields after ExecutaOnExit, so its changes to the row are checked too, and sets the
// company once the check has passed. The send is inside the try, so an exception that leaves it
// also meets the handlers below.
void TF_Inutilizacao_eDoc::inutiliza()
{
    try {
        ExecutaOnExit();
        const FaixaInutilizacao faixa{Q_inutilizacaoEdoc.fieldByName("NUMERO_INICIAL").value(),
                                      Q_inutilizacaoEdoc.fieldByName("NUMERO_FINAL").value(),
                                      Q_inutilizacaoEdoc.fieldByName("SERIE").asString(),
                                      Q_inutilizacaoEdoc.fieldByName("MOTIVO").asString()};
        verificaFaixaOuAborta(faixa);
        Q_inutilizacaoEdoc.edit();
        Q_inutilizacaoEdoc.fieldByName("CODIGO_EMPRESA").setAsFloat(core::empresaAtual().toDouble());
        enviarInutilizacaoEdoc(textoNumeroEdoc(Q_inutilizacaoEdoc.fieldByName("NUMERO_INICIAL")),
                               textoNumeroEdoc(Q_inutilizacaoEdoc.fieldByName("NUMERO_FINAL")),
                               core::empresaAtual().toDouble(), Q_inutilizacaoEdoc.fieldByName("SERIE").asString(),
                               Q_inutilizacaoEdoc.fieldByName("MOTIVO").asString());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        relancaErroInutilizacao(e);
    }
}

void TF_Inutilizacao_eDoc::enviarInutilizacaoEdoc(const QString& numeroInicial, const QString& numeroFinal, double codigoEmpresa,
                                                  const QString& serie, const QString& motivo)
{
    try {
        const ParametrosServicoInutilizacao p = leParametrosServicoInutilizacao(codigoEmpresa);
        const bool nfse = tipoInutilizacaoEdoc() != 0;
        // The result chooses the road further down: true for the service, false for a component.
        const bool peloServico = inutilizacaoPeloServicoOuAborta(nfse ? DocumentoInutilizacao::NFSe : DocumentoInutilizacao::NFe, p, codigoEmpresa);
        const PedidoInutilizacao pedido{QString::number(p.ano), p.cnpjEmpresa, QStringLiteral("55"), serie, numeroInicial, numeroFinal, motivo};
        // The callback puts the protocol into the row before gravaEntrada stores it. That order
        // matters because the list shows only rows with a protocol, and gravaEntrada empties the
        // entry afterwards.
        const RegistroInutilizacao registro{QStringLiteral("KAVRO_MAT.INUTILIZACAO_NFE"), QStringLiteral("ID_INUTILIZACAO_NFE"),
                                            [this](const QString& protocolo) {
                                                Q_inutilizacaoEdoc.edit();
                                                Q_inutilizacaoEdoc.fieldByName("NUMERO_PROTOCOLO").setAsString(protocolo);
                                                return gravaEntrada();
                                            }};
        ResultadoInutilizacao r;
        if (peloServico) {
            InutilizacaoServico rota(p, nfse ? InutilizacaoServico::Documento::NFSe : InutilizacaoServico::Documento::NFe);
            r = inutilizarFaixa(rota, pedido, registro);
            setarProtocolo(r.protocolo);
        } else {
            // the native manager that opened the form voids through its own component
            const std::unique_ptr<IRotaInutilizacao> rota = rotaInutilizacaoDoDialogo(int(codigoEmpresa));
            // The pointer owns the component for the length of this branch, so it lives until
            // inutilizarFaixa has returned.
            r = inutilizarFaixa(*rota, pedido, registro);
        }
        ui::dialogs().information(r.mensagem);
        // If nothing was stored, the entry is not reopened here, so the typed range is not dropped
        // by this step and can be corrected and sent again.
        if (r.gravada) {
            abreInutilizacoes();
            abreEntrada();
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        falhaEnvioInutilizacao(e);
    }
}

// Stores the typed row and returns its id. The id is read first because abreEntrada empties the
// dataset; if the save throws, abreEntrada is not reached and the entry is not reopened.
double TF_Inutilizacao_eDoc::gravaEntrada()
{
    const double id = Q_inutilizacaoEdoc.fieldByName("ID_INUTILIZACAO_NFE").asFloat();
    framework::gravaEmTransacao(Q_inutilizacaoEdoc, OnCommit, [this] { Q_inutilizacaoEdoc.edit(); });
    abreEntrada();
    return id;
}

void TF_Inutilizacao_eDoc::setarProtocolo(const QString& numero_protocolo) { protocoloEdocInutilizacao() = numero_protocolo; }

} // namespace kavro::edoc
