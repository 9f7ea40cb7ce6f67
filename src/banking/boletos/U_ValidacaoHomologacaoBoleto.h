#pragma once
// The homologation check of an account's slip settings. While the account and collection species
// are in homologation (homologado "0" or null) every check stores the current settings as a
// scrambled key and warns; once homologated, every check compares the settings with the stored key
// and records each setting that changed as a divergence row, which the divergence report lists.
//
// The divergence rows belong to the session that wrote them: a check deletes only its own
// session's rows, and existeDivergenciaHomologacao and the report read only them, so two users
// generating slips at once never see or delete each other's divergences.
//
// Database errors are not caught: they reach the caller (the slip generation).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

class TF_eDocImpressaoBoleto;

// The homologation row of the running check; cleared before and after each check.
struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;  // 0: no row
    QVariant Homologado;               // the column's text
    QString Chave_boleto;
    QString Data_chave_boleto;
    QString Usuario_chave_boleto;
    QString Versao_chave_boleto;
    QString Descricao_conta;           // not filled by the check
    double Sequencial_titulo_receber = 0;
    double Id_especie_cobranca = 0;
    double sequencial_conta_corrente = 0;
};

const THomologacaoBoleto& homologacaoBoleto();

// What the key reads of the slip form besides its slip query (each as text).
struct ParametrosHomologacaoBoleto {
    QString imprimeComprovanteEntrega;  // IMPRIME_COMPROVANTE_ENTREGA of the financial parameters
    QString observacaoBoleto;           // the slip observation text, raw
    QString postoAgencia;
    QString dadosAgencia;               // six values already joined with "|"
    QString descontoAbatimentoBoleto;   // DESCONTO_ABATIMENTO_BOLETO of the sales parameters
};

inline constexpr int kPosicoesChaveHomologacao = 58;

// The caption of each of the key's 58 positions, in order.
const QStringList& legendasChaveHomologacao();

// The settings key of version 1 for the slip query's current row: the 58 values joined with "|".
QString chaveHomologacaoBoleto(const db::Query& boleto, const ParametrosHomologacaoBoleto& parametros);

// The check for the current row of the slip query; returns nothing.
void validarHomologacaoBoleto(const db::Query& boleto, const ParametrosHomologacaoBoleto& parametros);
// The same, reading the slip form's slip query, parameter queries, agency data, agency post and
// observation.
void validarHomologacaoBoleto(TF_eDocImpressaoBoleto& form);

// Whether this session's last check recorded any divergence.
bool existeDivergenciaHomologacao();

} // namespace kavro::banking::boletos
