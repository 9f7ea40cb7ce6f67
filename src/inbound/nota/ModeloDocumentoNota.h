#pragma once
// The document model of an invoice and what it switches: the access-key field, the key check with
// the tax authority, the Transporte and Energia tabs. Plain rules over the model's code and the
// company's parameters; the editor reads its controls, calls them and applies the answer.
#include <QString>
#include <QVariant>

namespace kavro::inbound {

// A transport document: CT-e ("57") and the other transport models ("63", "67").
bool modeloTransporte(const QString& codigo);
// The electricity, gas, water and electronic electricity bills ("06", "28", "29", "66").
bool modeloEnergia(const QString& codigo);

struct ModeloDocumentoLido {
    bool encontrado = false;
    QVariant descricao;
    QVariant id;                 // ID_MODELO_DOCUMENTO_EFD
};
// The model of KAVRO_FIS.MODELO_DOCUMENTO_EFD with the code.
ModeloDocumentoLido leModeloDocumento(const QString& codigo);

// What a change of model does to the Transporte tab (only when the code differs from the last one).
struct TrocaModeloTransporte {
    bool mostraTransporte = false;   // shown, and its lock rule runs
    bool limpaFrete = false;         // TIPO_FRETE and the transport modality cleared
};
TrocaModeloTransporte trocaModeloTransporte(const QString& novo, const QString& anterior, int nfeEstorno);

// The key field can be typed: an electronic model on an invoice the plant does not print.
bool chaveAcessoEditavel(const QVariant& idModelo, const QVariant& imprimeNota);

// The company checks typed keys of model 55 with the tax authority (consulta_chave_acesso_sefaz > 0).
bool consultaChaveSefazAtiva(const QString& modelo, const QVariant& empresa);
// The key-check panel is offered for a new, hand-typed invoice whose key field is enabled.
bool painelConsultaSefazVisivel(bool consultaAtiva, bool chaveHabilitada, int auxT, const QVariant& importada);

// The company's energy defaults; `encontrado` false when it has no row of parameters.
struct PadroesEnergiaNota {
    bool encontrado = false;
    QVariant tipoLigacao;
    QVariant grupoTensao;
};
PadroesEnergiaNota padroesEnergia(const QVariant& empresa);
// An invoice value that is 0 or empty takes the default when that is above 0; else it stays.
QVariant valorEnergia(const QVariant& atual, const QVariant& padrao);

// FORMATO_SERIE of the model with the code (Null when none).
QVariant formatoSerieModelo(const QString& codigo);

} // namespace kavro::inbound
