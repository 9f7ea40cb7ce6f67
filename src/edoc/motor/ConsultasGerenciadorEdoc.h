#pragma once
// The company-level checks and look-ups of the fiscal-document managers, without a control: the FS-DA
// permission, the cattle purchase order's guide and batch-closing checks, the NF-e's model and kind,
// the count of EPEC NF-e not yet authorised, the writing of an NF-e's emission form, the EPEC control's
// timer, and the certificate-expiry notice. All on the shared connection "Data_Base".
#include <QDate>
#include <QString>
#include <optional>

namespace kavro::edoc {

// permiteContingenciaFSDA: permite_contigencia_FSDA of the sales parameters (1 when null) is 1; a
// company without a row: false.
bool permiteContingenciaFSDA(double codigo_empresa);

// loteAbateApuracaoFechada: a slaughter batch of the order's settlements lies in a closed SIGSIF
// apuration (fechamento_data set, situacao not 'A').
bool loteAbateApuracaoFechada(double id_ordem_compra_gado);

// verificaGuiaRecolhimentoOrdemCompra: the company informs collection guides (INFORMAR_GUIA_RECOLHIMENTO
// 1) and the order has at least one guide number.
bool verificaGuiaRecolhimentoOrdemCompra(double id_ordem_compra_gado, double codigo_empresa);

// The cattle purchase order of an inbound invoice's settlement; nullopt when it has none.
std::optional<double> ordemCompraGadoDaNotaEntrada(double sequencial_nota_entrada);

// modeloDocumentoNFe: the CODIGO of the NF-e's fiscal model, "55" without a model or a row.
QString modeloDocumentoNFe(double id_nota);
// tipoDocumentoNFe: TIPO_DOCUMENTO of the NF-e (0 without a row).
double tipoDocumentoNFe(double id_nota);
// empresaNotaFiscal: CODIGO_EMPRESA of the NF-e (0 without a row).
double empresaNotaFiscal(double id_nota_fiscal);
// empresaCupom: CODIGO_EMPRESA of the coupon (KAVRO_PDV.CUPOM) read on the point of sale's connection
// `conexao` (a connection name; 0 without a row).
double empresaCupom(const QString& conexao, double id_cupom);

// The company's NF-e in EPEC contingency not yet authorised (model 55 keys, state P, form 4).
int contaNFeContingenciaEPEC(double codigo_empresa);

// setarFormaEmissaoNFe: the block of kavro_nfe.pkg_nota_fiscal.setarformaemissao with its commit; a
// database error raises "Problemas ao setar a forma de Emissão para Contingência! " + its message.
void setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa);

// HabilitarControleContingenciaEPEC as a rule: with the control on (ativa_controle_epec 1) and an
// interval, the timer runs every intervalo minutes when asked; with the control on and no interval,
// the warning and no timer; with the control off, no timer whatever is asked.
struct ControleContingenciaEPEC {
    bool timerLigado = false;
    int intervaloMs = 60000;        // unchanged (the design's) when the control sets none
    bool semIntervalo = false;      // the warning, then a silent abort
};
ControleContingenciaEPEC controleContingenciaEPEC(int ativa_controle_epec, int controle_epec_intervalo, bool habilitar);
inline const QString kAvisoIntervaloEPEC = QStringLiteral(
    "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor Verique!");

// VerificaVencimentoCertificado as a rule: the notice for an expiry date against the server's date
// and the days of notice (qtd_dias_notificacao).
struct AvisoCertificado {
    QString aviso;          // lblInfoCertificado
    QString data;           // lblInfoDataCertificado (the workstation's short date), empty without one
    bool dataVermelha = false;
};
AvisoCertificado avisoVencimentoCertificado(const std::optional<QDate>& vencimento, const QDate& hojeServidor, int diasNotificacao);

// verificaCertificadoVencido as a rule: the text of the communication-failure panel ("Atenção! " and
// 43 characters from "CERTIFICADO VENCIDO EM") when the status reply announces an expired certificate.
std::optional<QString> textoCertificadoVencido(const QString& retorno);

// identificacaoPerfilNFe: IDENTIFICACAO_PERFIL of the order category of the NF-e's CATEGORIA; empty
// when there is none. identificacaoPerfilCategoriaPDV: the same of a point-of-sale category.
QString identificacaoPerfilNFe(double id_nota);
QString identificacaoPerfilCategoriaPDV(double categoria, const QString& banco = QStringLiteral("Data_Base"));
// geraDocSemValidadeFiscal: whether the order category of the NF-e's outbound invoice prints a
// document without fiscal validity (0 when none).
int geraDocSemValidadeFiscal(int id_nota);
// cteEmitidoForaSistema: DOCUMENTO_EMITIDO_FORA_SISTEMA of the CT-e's category (0 when none).
double cteEmitidoForaSistema(double id_cte);
// The distinct load lists of the outbound invoices under IN-list key 1, joined by CR LF.
QString romaneiosDaSelecao();

} // namespace kavro::edoc
