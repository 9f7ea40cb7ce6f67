/*
 * Answers, for one generation of the XML import, the questions on which generations may differ:
 * texts, sizes and yes-or-no switches. The class overrides GeracaoImportacao and keeps no state,
 * and other code reaches it only as a const reference to that base, handed out by segundaGeracao.
 * Apart from alturaGradeItens, leIcmsItem and textoFalhaGravacao, the answers are constants that
 * depend on no document, company or earlier call.
 */
#include "xmlimport/GeracaoImportacao.h"

namespace kavro::xmlimport {

namespace {

// Each member is an override, so a signature changed in the base stops the build here instead of
// leaving behind a method that is no longer called. The unnamed namespace keeps other source files
// from naming the class or deriving from it.
class SegundaGeracao : public GeracaoImportacao {
public:
    QString nomeFormulario() const override { return QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo"); }
    QString titulo() const override { return QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"); }
    // This prefix and the two further down carry their own spaces: put in front of a message "X"
    // they give " - X".
    QString prefixoMensagemCategoria() const override { return QStringLiteral(" - "); }
    bool categoriaRecusadaEmCaixa() const override { return true; }
    bool criacaoDesligaLoteCTe() const override { return false; }
    // The height is 135 for a CTe and 262 otherwise.
    int alturaGradeItens(bool cte) const override { return cte ? 135 : 262; }
    bool leEstadoEmpresa() const override { return false; }
    bool leUfInicioFim() const override { return false; }
    bool ofereceAdiantamentos() const override { return false; }
    bool faturaCTeUsaComponente() const override { return false; }
    bool chaveImpostoAtualizaColunas() const override { return false; }
    bool dataEntradaReavaliaChave() const override { return false; }
    // This generation's reader has no base reductions: pRedBC and pRedBCST are not read.
    IcmsLido leIcmsItem(GrupoImposto icms) const override
    {
        // The shared reader runs first and only the two reductions are emptied, so the other ICMS
        // values stay as lerICMSNFe returned them.
        IcmsLido lido = lerICMSNFe(icms);
        lido.AliquotaICMSReducao.clear();
        lido.AliquotaICMSReducaoST.clear();
        return lido;
    }
    bool regraCfopTodoDocumento() const override { return true; }
    QString prefixoMensagemMaterial() const override { return QStringLiteral(" - "); }
    bool validaLinhasSemMaterial() const override { return true; }
    bool linhaPorComponenteCTe() const override { return true; }
    QString prefixoVerificacoesGravacao() const override { return QStringLiteral(" - "); }
    QString tituloRecusaItensGravacao() const override { return QStringLiteral("Informação"); }
    int casasTotaisGravacao() const override { return 0; }
    bool servicoPeloTipoDocumento() const override { return true; }
    bool conclusaoDentroDaUnidade() const override { return true; }
    bool caixasTambemNoLote() const override { return true; }
    bool cfopOperacaoEmCaixa() const override { return true; }
    bool ordensEmMemo() const override { return true; }
    bool referenciasComNotasPapel() const override { return true; }
    bool copiaValoresComoEstao() const override { return true; }
    bool ordemCompraDoItem() const override { return true; }
    bool regraAusenteEmCaixa() const override { return true; }
    bool parametroCTeEmAmbosModos() const override { return true; }
    bool escolhaMaterialCopiaOrdensDoMemo() const override { return true; }
    bool preenchimentoCodigoComoEsta() const override { return true; }
    bool validacaoCampoMaterial() const override { return false; }
    bool validacaoMateriaisComoPreenchimento() const override { return true; }
    bool gradeItensSegundaGeracao() const override { return true; }
    bool taxasPadraoPisCofins() const override { return false; }
    bool entidadeRecusadaEmCaixa() const override { return true; }
    bool rateiosLoteEFreteGravacao() const override { return false; }
    bool rateioComIpiEStRetido() const override { return false; }
    bool quantidadeExigidaNaDevolucao() const override { return true; }
    bool pisCofinsSomadosComoEstao() const override { return true; }
    bool colunasItemPelaTributacao() const override { return true; }
    bool empresaCobrancaDosParametros() const override { return true; }
    bool unidadeConversaoComoDocumento() const override { return true; }
    bool inclusaoTituloFocaGrade() const override { return false; }
    bool saidaCategoriaUnica() const override { return true; }
    bool avisoMaterialNoPreenchimento() const override { return true; }
    bool aplicacaoDiretaEditavelPorLinha() const override { return false; }
    bool unidadeMedidaRecusadaEmCaixa() const override { return true; }
    bool pesquisaMaterialCodigoENome() const override { return true; }
    bool distribuicaoRecusaEmCaixa() const override { return true; }
    bool rateioOrdemPelasSolicitacoes() const override { return true; }
    bool cfopParaQuatroDigitos() const override { return true; }
    bool verificacoesPaineisGravacao() const override { return false; }
    // The first argument is left unnamed because this text does not use it. Two carriage returns
    // put a blank line between the fixed sentence and the reason.
    QString textoFalhaGravacao(const QString&, const QString& mensagem) const override
    {
        return QStringLiteral("Importação não realizada!\r\r") + mensagem;
    }
};

} // namespace

const GeracaoImportacao& segundaGeracao()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // each call returns the same object.
    static const SegundaGeracao geracao;
    return geracao;
}

} // namespace kavro::xmlimport
