/*
 * Answers with fixed values the questions the shared import code asks about how one generation of
 * the form looks and behaves. The class keeps no state and each answer is const, so one instance
 * can serve several callers at once. Only the ICMS reading, which is delegated, and the texts or
 * sizes that take an argument depend on the call.
 */
#include "xmlimport/GeracaoImportacao.h"

namespace kavro::xmlimport {

namespace {

class TerceiraGeracao : public GeracaoImportacao {
public:
    QString nomeFormulario() const override { return QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"); }
    QString titulo() const override { return QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"); }
    QString prefixoMensagemCategoria() const override { return {}; }
    bool categoriaRecusadaEmCaixa() const override { return false; }
    bool criacaoDesligaLoteCTe() const override { return true; }
    // A CT-e gets the lower grid, 210 against 262 for the other documents.
    int alturaGradeItens(bool cte) const override { return cte ? 210 : 262; }
    bool leEstadoEmpresa() const override { return true; }
    bool leUfInicioFim() const override { return true; }
    bool ofereceAdiantamentos() const override { return true; }
    bool faturaCTeUsaComponente() const override { return true; }
    bool chaveImpostoAtualizaColunas() const override { return true; }
    bool dataEntradaReavaliaChave() const override { return true; }
    IcmsLido leIcmsItem(GrupoImposto icms) const override { return lerICMSNFe(icms); }
    bool regraCfopTodoDocumento() const override { return false; }
    QString prefixoMensagemMaterial() const override { return {}; }
    bool validaLinhasSemMaterial() const override { return false; }
    bool linhaPorComponenteCTe() const override { return false; }
    QString prefixoVerificacoesGravacao() const override { return {}; }
    QString tituloRecusaItensGravacao() const override { return QStringLiteral(".:: Informação ::."); }
    int casasTotaisGravacao() const override { return 2; }
    bool servicoPeloTipoDocumento() const override { return false; }
    bool cfopParaQuatroDigitos() const override { return false; }
    bool verificacoesPaineisGravacao() const override { return true; }
    // Number 123 and message "falha" give "Erro ao importar nota 123 - falha"; neither part is
    // checked, so an empty number leaves two spaces before the dash.
    QString textoFalhaGravacao(const QString& numeroNota, const QString& mensagem) const override
    {
        return QStringLiteral("Erro ao importar nota ") + numeroNota + QStringLiteral(" - ") + mensagem;
    }
};

} // namespace

const GeracaoImportacao& terceiraGeracao()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // but must not delete it.
    static const TerceiraGeracao geracao;
    return geracao;
}

} // namespace kavro::xmlimport
