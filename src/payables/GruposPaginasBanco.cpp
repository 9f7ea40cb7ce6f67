/*
 * Reacts to clicks, changes and exits of the radio groups on the bank pages: it reads fields of
 * the row, writes defaults to it and adjusts controls in the page model. Apart from the layout
 * click, which gets its item as an argument, the choice is read from the row, so it must be stored
 * there before the handler runs. Two static tables map group names to the controls they drive, and
 * a name outside them is ignored. The chamber click may enable or disable the Banrisul key-type
 * group, and tipoChaveBanrisulClick reads that state, so the chamber has to be handled first.
 */
#include "payables/GruposPaginasBanco.h"

#include "payables/ChavePixModalidade.h"
#include "payables/ModalidadeFornecedor.h"

#include "platform/ui/DialogService.h"

namespace kavro::payables {

// Built on the first call and kept for the life of the program, so references to its rows stay
// valid. leiauteAbaClick tells the two kinds of page apart by the null label alone: a title page
// entered without one would take the bill branch and not reach montaGridCamposBoleto.
const std::vector<GrupoLeiauteAba>& gruposLeiauteAbas()
{
    static const std::vector<GrupoLeiauteAba> g = {
        {"rgTipoLayoutBB", "TabDupBancariaBB", "lblCodigoBarraBB"},
        {"rgTipoLayoutSantander", "TabDupBancariaSantander", "lblCodigoBarraSantander"},
        {"rgpBanrisulTipoLayout", "tabBanrisulTitulos", "lblBanrisulCodigoBarra"},
        {"rgTipoLayoutBradesco", "TabDupBancariaBradesco", "lblCodigoBarraBradesco"},
        {"rgTipoLayoutItau", "TabDupBancariaItau", "lblCodigoBarraItau"},
        {"rgTipoLayoutReal", "TabDupBancariaReal", "lblCodigoBarraReal"},
        {"rgTipoLayoutHSBC", "TabSheet2", "lblCodigoBarraHSBC"},
        {"rgTipoLayoutUnb", "TabDupBancariaUnb", "lblCodigoBarraUnb"},
        {"rgpSafraTipoLayout", "tabSafraTitulos", "lblSafraCodigoBarra"},
        {"rgpSofisaTipoLayout", "tabSofisaTitulos", "lblSofisaCodigoBarra"},
        {"rgTipoLayoutCtb", "TabDupBancariaCtb", "lblCodigoBarraCtb"},
        {"RdGTipoLayoutSicoob", "TbSTitulosSicoob", "lblCodigoBarraSicoob"},
        {"rgTipoLayoutSantanderCtaTriComCodigoBarra", "TabContasTributosComCodigoBarrasSantander", nullptr},
        {"RdGTipoLayoutTributosBanrisul", "tabBanrisulContas", nullptr},
        {"rgTipoLayoutBradescoCtaTriComCodigoBarra", "TabContasTributosComCodigoBarras", nullptr},
        {"RdGTipoLayoutTributosSofisa", "tabSofisaContas", nullptr},
        {"RdGTipoLayoutTributosSicoob", "TbSContasSicoob", nullptr},
    };
    return g;
}

void leiauteAbaClick(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& grupo, int item)
{
    for (const GrupoLeiauteAba& g : gruposLeiauteAbas()) {
        if (grupo != QLatin1String(g.grupo))
            continue;
        // The grid is rebuilt for whatever item arrives, -1 included, while the caption changes
        // for 0 and 1 alone.
        if (g.rotulo) {
            if (item == 0 || item == 1)
                modelo.controle(QLatin1String(g.rotulo)).legenda = item == 0 ? QStringLiteral("Código de Barra") : QStringLiteral("Linha Digitável");
            modelo.chama(linha, QStringLiteral("montaGridCamposBoleto"));
        } else if (item == 0 || item == 1) {
            modelo.chama(linha, item == 0 ? QStringLiteral("configuraEntradaCodBarTributo(B)") : QStringLiteral("configuraEntradaCodBarTributo(L)"));
        }
        return;
    }
}

void camaraCompensacaoBanrisulClick(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& /*leiautePagfor*/)
{
    const bool pix = textoCampo(linha, QStringLiteral("CODIGO_COMPENSACAO")).trimmed() == QLatin1String("009");
    const bool formaPix = textoCampo(linha, QStringLiteral("MODALIDADE_PAGAMENTO")).trimmed() == QLatin1String("45");
    // With the chamber group disabled, the PIX controls keep their present state, but the clearing
    // and the box below still run.
    if (modelo.habilitado(QStringLiteral("rgpBanrisulCamaraCompensacao"))) {
        for (const char* c : {"pnlBanrisulPix", "rgpBanrisulTipoChave", "rgpBanrisulTipoConta"})
            modelo.controle(QLatin1String(c)).habilitado = pix;
        modelo.controle(QStringLiteral("edtBanrisulChavePix")).somenteLeitura = !pix;
    }
    // Does not depend on the chamber. Chamber "009" with form "41" nulls key and type first and
    // then shows the box; form "45" with another chamber keeps the key, though its controls may be
    // switched off.
    if (!formaPix) {
        gravaSeEditando(linha, QStringLiteral("CHAVE_PIX"), QVariant());
        gravaSeEditando(linha, QStringLiteral("TIPO_CHAVE"), QVariant());
    }
    if (pix && !formaPix) {
        ui::Message m;
        m.kind = ui::MessageKind::Information;
        m.caption = legendaOpcaoNaoDisponivel();
        m.text = QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");
        ui::dialogs().show(m);
    }
}

void pagamentoFgtsAlterado(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& leiautePagfor)
{
    // Outside editing the page set-up is skipped too, not just the write.
    if (!linhaEditando(linha))
        return;
    // A row that already exists keeps its stored contributor type. The write comes before
    // configuraAbasBanco because the set-up receives this same row.
    if (linha.estado() == EstadoLinhaAba::Insercao && linha.campo(QStringLiteral("PAGAMENTO_FGTS")).toDouble() == 1)
        linha.grava(QStringLiteral("TIPO_CONTRIBUINTE"), 2);
    modelo.configuraAbasBanco(linha, leiautePagfor);
}

void tipoDocTedPagforClick(ModeloAbasBanco& modelo, const LinhaAbasBanco& linha)
{
    // An empty CAMPO_LIVRE counts as not "D", so exactly one of the two groups is left visible.
    const bool mesma = textoCampo(linha, QStringLiteral("CAMPO_LIVRE")).trimmed() == QLatin1String("D");
    modelo.controle(QStringLiteral("rgFinalidadeDocPagfor")).visivel = !mesma;
    modelo.controle(QStringLiteral("rgFinalidadeDocPagforD")).visivel = mesma;
}

QString tipoDocTedPagforSaida(ModeloAbasBanco& modelo, LinhaAbasBanco& linha)
{
    if (!linha.campo(QStringLiteral("FINALIDADE_DOC")).isNull())
        return {};
    gravaSeEditando(linha, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("1"));
    // Relies on the visibility set by tipoDocTedPagforClick; the D group is the answer whenever
    // the other is hidden.
    return modelo.visivel(QStringLiteral("rgFinalidadeDocPagfor")) ? QStringLiteral("rgFinalidadeDocPagfor") : QStringLiteral("rgFinalidadeDocPagforD");
}

QString finalidadeDocPagforSaida(LinhaAbasBanco& linha)
{
    const QVariant conta = linha.campo(QStringLiteral("TIPO_CONTA"));
    const QString t = textoCampo(linha, QStringLiteral("TIPO_CONTA"));
    // A value such as "02" leaves here untouched and the focus stays.
    if (!conta.isNull() && t != QLatin1String("1") && t != QLatin1String("2"))
        return {};
    gravaSeEditando(linha, QStringLiteral("TIPO_CONTA"), QStringLiteral("01"));
    return QStringLiteral("rgTipoContaDocPagfor");
}

QString tipoContaDdaSaida(const ModeloAbasBanco& modelo, LinhaAbasBanco& linha)
{
    if (!modelo.visivel(QStringLiteral("rgTipoDocumentoDDA")))
        return {};
    // Only a null is filled in, but the focus moves to the group either way, unlike
    // tipoDocTedPagforSaida, which answers empty for a filled field.
    if (linha.campo(QStringLiteral("TIPO_DOCUMENTO")).isNull())
        gravaSeEditando(linha, QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("01"));
    return QStringLiteral("rgTipoDocumentoDDA");
}

const std::vector<GrupoChavePix>& gruposChavePix()
{
    static const std::vector<GrupoChavePix> g = {
        {"237", "cxDBRG_tipo_chave_pix", "DBM_chave_pix", "DBM_pix_qrcode"},
        {"341", "cxDBRG_tipo_chave_pix_itau", "DBM_chave_pix_itau", "DBM_pix_qrcode_itau"},
        {"637", "rgpSofisaTipoChave", "edtSofisaChavePix", "edtSofisaPixQrCode"},
        {"41", "rgpBanrisulTipoChave", "edtBanrisulChavePix", nullptr},
    };
    return g;
}

// Takes the name of the group or of its key entry, but not of the QR code entry. The pointer is
// into the static table, so the caller must not free it, and must test it for null.
const GrupoChavePix* grupoChavePix(const QString& nome)
{
    for (const GrupoChavePix& g : gruposChavePix())
        if (nome == QLatin1String(g.grupo) || nome == QLatin1String(g.chave))
            return &g;
    return nullptr;
}

void tipoChavePixAlterado(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& grupo)
{
    const GrupoChavePix* g = grupoChavePix(grupo);
    if (!g)
        return;
    modelo.controle(QLatin1String(g->chave)).tamanhoMaximo = limiteChavePix(textoCampo(linha, QStringLiteral("TIPO_CHAVE")));
    if (QLatin1String(g->banco) == QLatin1String("341"))
        gravaSeEditando(linha, QStringLiteral("CHAVE_PIX"), QString());
}

void tipoChaveBanrisulClick(ModeloAbasBanco& modelo, const LinhaAbasBanco& linha)
{
    const QString tipo = textoCampo(linha, QStringLiteral("TIPO_CHAVE")).trimmed();
    // A disabled group wins over the stored type: "03" locks the account entries while the group
    // is enabled and frees them once it is disabled.
    const bool editavel = !modelo.habilitado(QStringLiteral("rgpBanrisulTipoChave")) || tipo.isEmpty() || tipo == QLatin1String("05");
    for (const char* c : {"edtBanrisulBancoFornecedor", "edtBanrisulAgencia", "edtBanrisulDigitoAgencia", "edtBanrisulConta", "edtBanrisulDigitoConta"})
        modelo.controle(QLatin1String(c)).somenteLeitura = !editavel;
    modelo.controle(QStringLiteral("btnBanrisulBancoFornecedor")).habilitado = editavel;
}

} // namespace kavro::payables
