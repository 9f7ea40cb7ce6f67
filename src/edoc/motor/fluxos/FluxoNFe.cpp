#include "edoc/motor/fluxos/FluxoNFe.h"

#include "dbpackages/KAVRO_NFE.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::edoc {
namespace {

const QString kBaseFluxoNFe = QStringLiteral("Data_Base");

} // namespace

void abreNotaCancelamentoNFe(db::Query& q, double id_nota_fiscal)
{
    q.close();
    q.sql().clear();
    q.sql() << "SELECT T.CHAVE_ACESSO, T.ID_NOTA_FISCAL, T.NUMERO_DOCUMENTO, T.SERIE, T.SITUACAO, T.JUSTIFICATIVA_CANCELAMENTO,"
            << "       T.DATA_EMISSAO, NVL(T.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE, T.NUMERO_PROTOCOLO,"
            << "       ES.FUSO_HORARIO, T.ESPECIE, C.ID_CUPOM"
            << "  FROM KAVRO_NFE.NOTA_FISCAL T"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = E.UF"
            << "  LEFT JOIN KAVRO_PDV.CUPOM C ON C.ID_NOTA_FISCAL = T.ID_NOTA_FISCAL"
            << " WHERE T.ID_NOTA_FISCAL = :id_nota_fiscal";
    q.paramByName("id_nota_fiscal").setAsFloat(id_nota_fiscal);
    q.open();
}

bool notaCancelavelNFe(db::Query& nota, double id_nota_fiscal)
{
    if (nota.eof() || nota.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"));
        return false;
    }
    QString descricaoMDFe;
    if (mdfeBloqueiaDocumento(0, id_nota_fiscal, &descricaoMDFe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                              + descricaoMDFe + QStringLiteral("\"!"));
        return false;
    }
    return true;
}

void mostraErroCancelamentoNFe(int utilizaNFe, const QString& mensagem)
{
    if (utilizaNFe != 0)
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\r")
                            + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !"));
    else
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r") + mensagem);
}

LinhaCancelamentoNFe linhaCancelamentoNFe(const db::Query* selecao, bool variosDocumentosComLeitor)
{
    LinhaCancelamentoNFe l;
    l.variosDocumentosComLeitor = variosDocumentosComLeitor;
    if (selecao && selecao->active() && !selecao->eof()) {
        if (const db::Field* f = selecao->findField(QStringLiteral("id_recepcao_produto")))
            l.id_recepcao_produto = f->value();
        if (const db::Field* f = selecao->findField(QStringLiteral("sequencial_pedido_destino")))
            l.sequencial_pedido_destino = f->value();
    }
    return l;
}

bool mdfeBloqueiaDocumento(double id_cte, double id_nota_fiscal, QString* descricao)
{
    db::Query q(kBaseFluxoNFe);
    q.sql() << "SELECT M.ID_MDFE, M.SITUACAO_MDFE FROM KAVRO_FIS.MDFE_DOCUMENTO D"
            << "  JOIN KAVRO_FIS.MDFE M ON M.ID_MDFE = D.ID_MDFE"
            << " WHERE (:ID_NOTA_FISCAL > 0 AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)"
            << "    OR (:ID_CTE > 0 AND D.ID_CTE = :ID_CTE)"
            << " ORDER BY M.ID_MDFE DESC";
    q.paramByName("ID_NOTA_FISCAL").setAsFloat(id_nota_fiscal);
    q.paramByName("ID_CTE").setAsFloat(id_cte);
    q.open();
    if (q.eof())
        return false;
    const QString situacao = q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
    if (descricao)
        *descricao = db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(situacao)).left(100);
    return situacao != QLatin1String("D") && situacao != QLatin1String("C");
}

FluxoNFe::FluxoNFe(IRotaNFe& rota, PassosFluxoNFe passos) : rota_(rota), p_(std::move(passos)) {}

void FluxoNFe::log(const QString& texto, const QColor& cor) const
{
    if (p_.log)
        p_.log(texto, cor);
}

void FluxoNFe::cancelar(double id_nota_fiscal, db::Query* selecao)
{
    DadosCancelamentoNFe semDialogo;
    DadosCancelamentoNFe& dados = p_.dados ? *p_.dados : semDialogo;
    db::Query nota(kBaseFluxoNFe);
    abreNotaCancelamentoNFe(nota, id_nota_fiscal);
    if (!notaCancelavelNFe(nota, id_nota_fiscal))
        return;
    if (rota_.processamentoAntesDoCancelamento())
        setarSituacaoNFeProcessamento(id_nota_fiscal);
    if (!dados.cancelamento_nota)
        return;

    std::optional<db::Transaction> unidade;
    try {
        log(QStringLiteral("Configurando Cancelamento..."));
        unidade.emplace(db::Database::named(kBaseFluxoNFe));
        const LinhaCancelamentoNFe linha = linhaCancelamentoNFe(selecao, p_.variosDocumentosComLeitor && p_.variosDocumentosComLeitor());
        const RespostaCancelamentoNFe resposta = rota_.pedirCancelamentoNFe(id_nota_fiscal, nota, dados, linha);
        if (resposta.consulta.situacao == QLatin1String("C")) {
            // the road's records of the cancellation in the unit of the package's work
            rota_.gravarCancelamentoNFe(id_nota_fiscal, nota, resposta, dados, linha);
            unidade->commit();
            unidade.reset();
            if (p_.cancelarFaturamentoSupplierPay && rota_.cancelaFaturamento())
                p_.cancelarFaturamentoSupplierPay(id_nota_fiscal);
            log(QString(), Qt::darkGreen);
            log(resposta.mensagem, Qt::darkGreen);
        } else {
            unidade->rollback();
            unidade.reset();
            log(QString(), Qt::red);
            log(resposta.mensagem, Qt::red);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        mostraErroCancelamentoNFe(p_.utilizaNFe ? p_.utilizaNFe() : 1, exceptionMessage(e));
        if (unidade)
            unidade->rollback();
        throw Error(exceptionMessage(e));
    }
}

} // namespace kavro::edoc
