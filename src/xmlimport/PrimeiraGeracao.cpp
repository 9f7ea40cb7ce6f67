/*
 * Answers a fixed set of yes/no, text, size and tax-reading questions with constants, so that
 * shared import code can branch on one set of rules without asking which set is running. The class
 * keeps no state and is hidden in this unit; callers get it from primeiraGeracao() as a reference
 * to the interface. RegrasItensImportacao reads several of the answers through motor_.geracao().
 */
#include "xmlimport/GeracaoImportacao.h"

namespace kavro::xmlimport {

namespace {

class PrimeiraGeracao : public GeracaoImportacao {
public:
    QString nomeFormulario() const override { return QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos"); }
    QString titulo() const override { return QStringLiteral("Importação de XML"); }
    QString prefixoMensagemCategoria() const override { return {}; }
    bool categoriaRecusadaEmCaixa() const override { return true; }
    bool criacaoDesligaLoteCTe() const override { return false; }
    // The page control of the two item tabs.
    int alturaGradeItens(bool cte) const override { return cte ? 135 : 347; }
    bool leEstadoEmpresa() const override { return false; }
    bool leUfInicioFim() const override { return false; }
    bool ofereceAdiantamentos() const override { return false; }
    bool faturaCTeUsaComponente() const override { return false; }
    bool chaveImpostoAtualizaColunas() const override { return false; }
    bool dataEntradaReavaliaChave() const override { return false; }
    IcmsLido leIcmsItem(GrupoImposto icms) const override { return lerICMSNFe200(icms); }
    bool regraCfopTodoDocumento() const override { return false; }
    QString prefixoMensagemMaterial() const override { return {}; }
    // With false, validaMateriais returns at once if the focused line has no material, and skips
    // blank lines during its pass.
    bool validaLinhasSemMaterial() const override { return false; }
    bool linhaPorComponenteCTe() const override { return true; }
    // The save's own checks (GravacaoPrimeiraGeracao) carry no prefix and no document number.
    QString prefixoVerificacoesGravacao() const override { return {}; }
    QString tituloRecusaItensGravacao() const override { return QStringLiteral("Informação"); }
    int casasTotaisGravacao() const override { return 2; }
    bool servicoPeloTipoDocumento() const override { return true; }
    bool cfopParaQuatroDigitos() const override { return false; }
    bool verificacoesPaineisGravacao() const override { return false; }
    // The failure passes on unchanged.
    QString textoFalhaGravacao(const QString&, const QString& mensagem) const override { return mensagem; }

    bool emitenteNFePorCpf() const override { return false; }
    bool documentosCTeSobRemetente() const override { return true; }
    bool avisoPreenchimentoNaCarga() const override { return false; }
    bool taxasPadraoPisCofins() const override { return false; }
    bool ipiAnteriorSemSituacao() const override { return false; }
    bool ipiDeCTeSemParametro053() const override { return true; }
    bool parametroCTeExigeMaterial() const override { return false; }
    bool cfopComIpiPadrao() const override { return true; }
    // With true, escolheMaterial stops after storing the chosen code, and rxmDataProdutoChange
    // writes the material's principal unit to UnidadeMaterial and leaves UnidadeEstoque alone.
    bool regraMaterialSimples() const override { return true; }
    bool preenchimentoCodigoComoEsta() const override { return true; }
    bool validacaoCampoMaterial() const override { return false; }
    // With true, AtualizaFatorConversao looks the unit up exactly as the document spells it; false
    // would convert it to upper case first.
    bool unidadeConversaoComoDocumento() const override { return true; }
    bool inclusaoTituloFocaGrade() const override { return false; }
    bool saidaCategoriaUnica() const override { return true; }
    bool avisoMaterialNoPreenchimento() const override { return true; }
    bool aplicacaoDiretaEditavelPorLinha() const override { return false; }
    // With true, recusaUnidadeMedida shows a dialog and returns the text instead of throwing.
    bool unidadeMedidaRecusadaEmCaixa() const override { return true; }
    bool pesquisaMaterialCodigoENome() const override { return true; }
    bool colunasImpostoNaSaidaCategoria() const override { return false; }
};

} // namespace

const GeracaoImportacao& primeiraGeracao()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. Sharing one instance works because the class has no members that change.
    static const PrimeiraGeracao geracao;
    return geracao;
}

} // namespace kavro::xmlimport
