<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>vyn::DB</name>
    <message>
        <source>Field index out of range</source>
        <translation>Index de champ hors limites</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Champ &apos;%1&apos; introuvable</translation>
    </message>
    <message>
        <source>Record not found</source>
        <translation>Enregistrement introuvable</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed dataset</source>
        <translation>Impossible d&apos;effectuer cette opération sur un ensemble de données fermé</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an open dataset</source>
        <translation>Impossible d&apos;effectuer cette opération sur un ensemble de données ouvert</translation>
    </message>
    <message>
        <source>Dataset is in edit or insert mode</source>
        <translation>L&apos;ensemble de données est en mode modification ou insertion</translation>
    </message>
    <message>
        <source>Cannot modify a read-only dataset</source>
        <translation>Impossible de modifier un ensemble de données en lecture seule</translation>
    </message>
    <message>
        <source>Dataset not in edit or insert mode</source>
        <translation>L&apos;ensemble de données n&apos;est pas en mode modification ou insertion</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; must have a value</source>
        <translation>Le champ &apos;%1&apos; doit avoir une valeur</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an empty dataset</source>
        <translation>Impossible d&apos;effectuer cette opération sur un ensemble de données vide</translation>
    </message>
    <message>
        <source>No key fields given</source>
        <translation>Aucun champ clé indiqué</translation>
    </message>
    <message>
        <source>%1 key values given for %2 key fields (%3)</source>
        <translation>%1 valeurs de clé indiquées pour %2 champs clés (%3)</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Le champ &apos;%1&apos; ne peut pas être modifié</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no value in this state</source>
        <translation>Le champ &apos;%1&apos; n&apos;a pas de valeur dans cet état</translation>
    </message>
    <message>
        <source>Cannot write the alias configuration &apos;%1&apos;</source>
        <translation>Impossible d&apos;écrire la configuration d&apos;alias &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Cannot rename a connected database</source>
        <translation>Impossible de renommer une base de données connectée</translation>
    </message>
    <message>
        <source>Cannot change the alias of a connected database</source>
        <translation>Impossible de changer l&apos;alias d&apos;une base de données connectée</translation>
    </message>
    <message>
        <source>Cannot change the driver of a connected database</source>
        <translation>Impossible de changer le pilote d&apos;une base de données connectée</translation>
    </message>
    <message>
        <source>Alias &apos;%1&apos; not found</source>
        <translation>Alias &apos;%1&apos; introuvable</translation>
    </message>
    <message>
        <source>Path &apos;%1&apos; of database &apos;%2&apos; not found</source>
        <translation>Chemin &apos;%1&apos; de la base de données &apos;%2&apos; introuvable</translation>
    </message>
    <message>
        <source>Dataset index out of range</source>
        <translation>Index d&apos;ensemble de données hors limites</translation>
    </message>
    <message>
        <source>Database &apos;%1&apos; is not connected</source>
        <translation>La base de données &apos;%1&apos; n&apos;est pas connectée</translation>
    </message>
    <message>
        <source>The record was deleted by another user</source>
        <translation>L&apos;enregistrement a été supprimé par un autre utilisateur</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; has no index &apos;%2&apos;</source>
        <translation>La table &apos;%1&apos; n&apos;a pas d&apos;index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; orders the open table; it cannot be deleted</source>
        <translation>L&apos;index &apos;%1&apos; trie la table ouverte ; il ne peut pas être supprimé</translation>
    </message>
    <message>
        <source>FindKey needs an order (IndexName or IndexFieldNames)</source>
        <translation>FindKey nécessite un ordre de tri (IndexName ou IndexFieldNames)</translation>
    </message>
    <message>
        <source>FindKey takes 1 to %1 values</source>
        <translation>FindKey accepte de 1 à %1 valeurs</translation>
    </message>
    <message>
        <source>A table cannot be its own master</source>
        <translation>Une table ne peut pas être sa propre table maître</translation>
    </message>
    <message>
        <source>Missing table name</source>
        <translation>Nom de table manquant</translation>
    </message>
    <message>
        <source>Parameter index out of range</source>
        <translation>Index de paramètre hors limites</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; not found</source>
        <translation>Paramètre &apos;%1&apos; introuvable</translation>
    </message>
    <message>
        <source>A query cannot take its parameters from itself</source>
        <translation>Une requête ne peut pas tirer ses paramètres d&apos;elle-même</translation>
    </message>
    <message>
        <source>No value for parameter &apos;%1&apos;</source>
        <translation>Aucune valeur pour le paramètre &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No SQL statement available</source>
        <translation>Aucune instruction SQL disponible</translation>
    </message>
    <message>
        <source>Invalid alias name &apos;%1&apos;</source>
        <translation>Nom d&apos;alias &apos;%1&apos; non valide</translation>
    </message>
    <message>
        <source>Alias &apos;%1&apos; already exists</source>
        <translation>L&apos;alias &apos;%1&apos; existe déjà</translation>
    </message>
    <message>
        <source>Invalid parameter for alias &apos;%1&apos;</source>
        <translation>Paramètre non valide pour l&apos;alias &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No configuration mode to add alias &apos;%1&apos; to</source>
        <translation>Aucun mode de configuration auquel ajouter l&apos;alias &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Database index out of range</source>
        <translation>Index de base de données hors limites</translation>
    </message>
    <message>
        <source>No database name given</source>
        <translation>Aucun nom de base de données indiqué</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: a primary key is made with the table, not added to it</source>
        <translation>Table &apos;%1&apos; : une clé primaire se crée avec la table, elle ne s&apos;y ajoute pas</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: an index needs a name</source>
        <translation>Table &apos;%1&apos; : un index doit avoir un nom</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; already has an index &apos;%2&apos;</source>
        <translation>La table &apos;%1&apos; a déjà un index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>A field needs a name</source>
        <translation>Un champ doit avoir un nom</translation>
    </message>
    <message>
        <source>Duplicate field name &apos;%1&apos;</source>
        <translation>Nom de champ &apos;%1&apos; en double</translation>
    </message>
    <message>
        <source>String field &apos;%1&apos; needs a size</source>
        <translation>Le champ chaîne &apos;%1&apos; doit avoir une taille</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; needs at least one field</source>
        <translation>L&apos;index &apos;%1&apos; doit avoir au moins un champ</translation>
    </message>
    <message>
        <source>A table has only one primary key</source>
        <translation>Une table n&apos;a qu&apos;une seule clé primaire</translation>
    </message>
    <message>
        <source>An index needs a name</source>
        <translation>Un index doit avoir un nom</translation>
    </message>
    <message>
        <source>Duplicate index name &apos;%1&apos;</source>
        <translation>Nom d&apos;index &apos;%1&apos; en double</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot look itself up in its own dataset</source>
        <translation>Le champ &apos;%1&apos; ne peut pas faire de recherche dans son propre ensemble de données</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no dataset</source>
        <translation>Le champ &apos;%1&apos; n&apos;a pas d&apos;ensemble de données</translation>
    </message>
    <message>
        <source>Cannot access field &apos;%1&apos; as type %2</source>
        <translation>Impossible d&apos;accéder au champ &apos;%1&apos; en tant que type %2</translation>
    </message>
    <message>
        <source>Invalid value for field &apos;%1&apos;</source>
        <translation>Valeur non valide pour le champ &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is not a valid value for field &apos;%2&apos;. The allowed range is %3 to %4</source>
        <translation>%1 n&apos;est pas une valeur valide pour le champ &apos;%2&apos;. La plage autorisée va de %3 à %4</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid boolean value for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; n&apos;est pas une valeur booléenne valide pour le champ &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date and time for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; n&apos;est pas une date et heure valide pour le champ &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid time for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; n&apos;est pas une heure valide pour le champ &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 is not a blob type</source>
        <translation>%1 n&apos;est pas un type BLOB</translation>
    </message>
    <message>
        <source>Field type %1 is not supported</source>
        <translation>Le type de champ %1 n&apos;est pas pris en charge</translation>
    </message>
    <message>
        <source>Cannot connect to server &apos;%1&apos;: %2</source>
        <translation>Impossible de se connecter au serveur &apos;%1&apos; : %2</translation>
    </message>
    <message>
        <source>Lost the connection to server &apos;%1&apos;: %2</source>
        <translation>Connexion au serveur &apos;%1&apos; perdue : %2</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is locked by another user; gave up after %2 ms</source>
        <translation>La table &apos;%1&apos; est verrouillée par un autre utilisateur ; abandon après %2 ms</translation>
    </message>
    <message>
        <source>Key violation: %1</source>
        <translation>Violation de clé : %1</translation>
    </message>
    <message>
        <source>the statement was cancelled (%1)</source>
        <translation>l&apos;instruction a été annulée (%1)</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; needs at least one field</source>
        <translation>La table &apos;%1&apos; doit avoir au moins un champ</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: &apos;%2&apos; is reserved and cannot name a field</source>
        <translation>Table &apos;%1&apos; : &apos;%2&apos; est réservé et ne peut pas servir de nom de champ</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; does not exist</source>
        <translation>La table &apos;%1&apos; n&apos;existe pas</translation>
    </message>
    <message>
        <source>The database is not connected to a server</source>
        <translation>La base de données n&apos;est connectée à aucun serveur</translation>
    </message>
    <message>
        <source>Use named parameters (:Name), not &apos;?&apos;: %1</source>
        <translation>Utilisez des paramètres nommés (:Nom), pas &apos;?&apos; : %1</translation>
    </message>
    <message>
        <source>Query returns no records: %1</source>
        <translation>La requête ne renvoie aucun enregistrement : %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to order by</source>
        <translation>&apos;%1&apos; n&apos;a pas de champ &apos;%2&apos; pour trier</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to link on</source>
        <translation>&apos;%1&apos; n&apos;a pas de champ &apos;%2&apos; pour lier</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to look up</source>
        <translation>&apos;%1&apos; n&apos;a pas de champ &apos;%2&apos; pour rechercher</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a query; index &apos;%2&apos; cannot be added</source>
        <translation>&apos;%1&apos; est une requête ; impossible d&apos;ajouter l&apos;index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a query; it has no index &apos;%2&apos;</source>
        <translation>&apos;%1&apos; est une requête ; elle n&apos;a pas d&apos;index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Query &apos;%1&apos; is read-only</source>
        <translation>La requête &apos;%1&apos; est en lecture seule</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the edit because another user deleted the record</source>
        <translation>Modification impossible : un autre utilisateur a supprimé l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the delete because another user deleted the record</source>
        <translation>Suppression impossible : un autre utilisateur a supprimé l&apos;enregistrement</translation>
    </message>
    <message>
        <source>order by</source>
        <translation>trier</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to %3</source>
        <translation>&apos;%1&apos; n&apos;a pas de champ &apos;%2&apos; pour %3</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: invalid record key</source>
        <translation>Table &apos;%1&apos; : clé d&apos;enregistrement non valide</translation>
    </message>
    <message>
        <source>link on</source>
        <translation>lier</translation>
    </message>
    <message>
        <source>look up</source>
        <translation>rechercher</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is read-only</source>
        <translation>La table &apos;%1&apos; est en lecture seule</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the %1 because another user deleted the record</source>
        <translation>Opération %1 impossible : un autre utilisateur a supprimé l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the %1 because another user changed the record</source>
        <translation>Opération %1 impossible : un autre utilisateur a modifié l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; of &apos;%2&apos; names no field &apos;%3&apos;</source>
        <translation>L&apos;index &apos;%1&apos; de &apos;%2&apos; ne désigne aucun champ &apos;%3&apos;</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: records share a key of unique index &apos;%2&apos;; it was not made</source>
        <translation>Table &apos;%1&apos; : des enregistrements partagent une clé de l&apos;index unique &apos;%2&apos; ; il n&apos;a pas été créé</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no type</source>
        <translation>Le champ &apos;%1&apos; n&apos;a pas de type</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a table file</source>
        <translation>&apos;%1&apos; n&apos;est pas un fichier de table</translation>
    </message>
    <message>
        <source>Cannot open table &apos;%1&apos;: %2</source>
        <translation>Impossible d&apos;ouvrir la table &apos;%1&apos; : %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has columns named rowid, _rowid_ and oid; it cannot be read</source>
        <translation>&apos;%1&apos; a des colonnes nommées rowid, _rowid_ et oid ; impossible de la lire</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: the record cannot be read back</source>
        <translation>Table &apos;%1&apos; : impossible de relire l&apos;enregistrement</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds no table</source>
        <translation>&apos;%1&apos; ne contient aucune table</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds more than one table</source>
        <translation>&apos;%1&apos; contient plus d&apos;une table</translation>
    </message>
    <message>
        <source>Cannot create table &apos;%1&apos;: folder &apos;%2&apos; does not exist</source>
        <translation>Impossible de créer la table &apos;%1&apos; : le dossier &apos;%2&apos; n&apos;existe pas</translation>
    </message>
    <message>
        <source>Cannot create table &apos;%1&apos; in &apos;%2&apos;</source>
        <translation>Impossible de créer la table &apos;%1&apos; dans &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Cannot delete table &apos;%1&apos;</source>
        <translation>Impossible de supprimer la table &apos;%1&apos;</translation>
    </message>
    <message>
        <source>A query can reach at most 10 tables</source>
        <translation>Une requête peut accéder à 10 tables au maximum</translation>
    </message>
    <message>
        <source>Driver &apos;%1&apos; is not built into this copy of Vyn: %2</source>
        <translation>Le pilote &apos;%1&apos; n&apos;est pas inclus dans cette copie de Vyn : %2</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: field name &apos;%2&apos; is longer than %3 bytes</source>
        <translation>Table &apos;%1&apos; : le nom de champ &apos;%2&apos; dépasse %3 octets</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this key</source>
        <translation>Violation de clé : la table &apos;%1&apos; a déjà un enregistrement avec cette clé</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this primary key (%2)</source>
        <translation>Violation de clé : la table &apos;%1&apos; a déjà un enregistrement avec cette clé primaire (%2)</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this key of index &apos;%2&apos; (%3)</source>
        <translation>Violation de clé : la table &apos;%1&apos; a déjà un enregistrement avec cette clé de l&apos;index &apos;%2&apos; (%3)</translation>
    </message>
    <message>
        <source>Driver &apos;%1&apos; not found; the drivers in this program: %2. A driver built with Vyn is in a program that links its CMake target (Vyn::db_&lt;engine&gt;, or Vyn::Vyn for all)</source>
        <translation>Pilote &apos;%1&apos; introuvable ; les pilotes de ce programme : %2. Un pilote construit avec Vyn est présent dans un programme qui lie sa cible CMake (Vyn::db_&lt;engine&gt;, ou Vyn::Vyn pour tous)</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is read-only: it has no primary key or unique index to tell its records apart</source>
        <translation>La table &apos;%1&apos; est en lecture seule : elle n&apos;a ni clé primaire ni index unique pour distinguer ses enregistrements</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: auto-increment field &apos;%2&apos; is the primary key; no other can be made</source>
        <translation>Table &apos;%1&apos; : le champ auto-incrémenté &apos;%2&apos; est la clé primaire ; aucune autre ne peut être créée</translation>
    </message>
    <message>
        <source>&apos;%1&apos; in IndexFieldNames: after &apos;:&apos; only D (descending) and N (without case) are known</source>
        <translation>&apos;%1&apos; dans IndexFieldNames : après &apos;:&apos; seuls D (décroissant) et N (sans casse) sont connus</translation>
    </message>
    <message>
        <source>Table name &apos;%1&apos; is longer than %2 bytes</source>
        <translation>Le nom de table &apos;%1&apos; dépasse %2 octets</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: index name &apos;%2&apos; is too long (the engine keeps %3 bytes of &apos;%4&apos;)</source>
        <translation>Table &apos;%1&apos; : le nom d&apos;index &apos;%2&apos; est trop long (le moteur garde %3 octets de &apos;%4&apos;)</translation>
    </message>
    <message>
        <source>A table of &apos;%1&apos; is locked by another user; gave up after %2 ms</source>
        <translation>Une table de &apos;%1&apos; est verrouillée par un autre utilisateur ; abandon après %2 ms</translation>
    </message>
    <message>
        <source>One of the tables %1 is locked by another user; gave up after %2 ms</source>
        <translation>L&apos;une des tables %1 est verrouillée par un autre utilisateur ; abandon après %2 ms</translation>
    </message>
    <message>
        <source>Cannot connect to server &apos;%1&apos;: schema &apos;%2&apos; does not exist</source>
        <translation>Impossible de se connecter au serveur &apos;%1&apos; : le schéma &apos;%2&apos; n&apos;existe pas</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot hold the character NUL: the server&apos;s text has none</source>
        <translation>Le champ &apos;%1&apos; ne peut pas contenir le caractère NUL : le texte du serveur n&apos;en a pas</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; cannot hold the character NUL: the server&apos;s text has none</source>
        <translation>Le paramètre &apos;%1&apos; ne peut pas contenir le caractère NUL : le texte du serveur n&apos;en a pas</translation>
    </message>
    <message>
        <source>Table file &apos;%1&apos; is damaged</source>
        <translation>Le fichier de table &apos;%1&apos; est endommagé</translation>
    </message>
    <message>
        <source>A transaction is already active</source>
        <translation>Une transaction est déjà active</translation>
    </message>
    <message>
        <source>This table cannot keep a search index of &apos;%1&apos;</source>
        <translation>Cette table ne peut pas tenir d&apos;index de recherche de &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; has no memo field &apos;%2&apos; to keep a search index of</source>
        <translation>La table &apos;%1&apos; n&apos;a pas de champ mémo &apos;%2&apos; dont tenir un index de recherche</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; needs a key of one field to keep a search index</source>
        <translation>La table &apos;%1&apos; a besoin d&apos;une clé d&apos;un seul champ pour tenir un index de recherche</translation>
    </message>
    <message>
        <source>its engine sends no change notices</source>
        <translation>son moteur ne signale aucune modification</translation>
    </message>
    <message>
        <source>a query&apos;s result is read once; run it again to see changes</source>
        <translation>le résultat d’une requête est lu une fois ; exécutez-la de nouveau pour voir les modifications</translation>
    </message>
    <message>
        <source>it has no change trigger and none could be added: %1</source>
        <translation>elle n’a pas de déclencheur de modification et aucun n’a pu être ajouté : %1</translation>
    </message>
</context>
<context>
    <name>vyn::Exception</name>
    <message>
        <source>Operation aborted</source>
        <translation>Opération abandonnée</translation>
    </message>
</context>
<context>
    <name>vyn::Menus</name>
    <message>
        <source>Num %1</source>
        <translation>Num %1</translation>
    </message>
    <message>
        <source>BkSp</source>
        <translation>Retour arrière</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Échap</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espace</translation>
    </message>
    <message>
        <source>PgUp</source>
        <translation>Pg.Préc</translation>
    </message>
    <message>
        <source>PgDn</source>
        <translation>Pg.Suiv</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Haut</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>Ins</source>
        <translation>Inser</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Suppr</translation>
    </message>
    <message>
        <source>Num *</source>
        <translation>Num *</translation>
    </message>
    <message>
        <source>Num +</source>
        <translation>Num +</translation>
    </message>
    <message>
        <source>Num -</source>
        <translation>Num -</translation>
    </message>
    <message>
        <source>Num Del</source>
        <translation>Num Suppr</translation>
    </message>
    <message>
        <source>Num /</source>
        <translation>Num /</translation>
    </message>
    <message>
        <source>Shift+</source>
        <translation>Maj+</translation>
    </message>
    <message>
        <source>Ctrl+</source>
        <translation>Ctrl+</translation>
    </message>
    <message>
        <source>Alt+</source>
        <translation>Alt+</translation>
    </message>
</context>
<context>
    <name>vyn::Platform</name>
    <message>
        <source>Delete record?</source>
        <translation>Supprimer l&apos;enregistrement ?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abandonner</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Réessayer</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>Tou&amp;s</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>Non à to&amp;ut</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Oui à &amp;tout</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>&amp;Nom de fichier :</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>No printer is installed: save as PDF</source>
        <translation>Aucune imprimante installée : enregistrer en PDF</translation>
    </message>
    <message>
        <source>Printing &quot;%1&quot; failed: cannot write the file &quot;%2&quot;: %3</source>
        <translation>L&apos;impression de « %1 » a échoué : impossible d&apos;écrire le fichier « %2 » : %3</translation>
    </message>
    <message>
        <source>Record changed by another user</source>
        <translation>Enregistrement modifié par un autre utilisateur</translation>
    </message>
    <message>
        <source>Record deleted by another user</source>
        <translation>Enregistrement supprimé par un autre utilisateur</translation>
    </message>
    <message>
        <source>Another user changed this record of table %1 while you were editing it.
Their values and yours where they differ:</source>
        <translation>Un autre utilisateur a modifié cet enregistrement de la table %1 pendant que vous le modifiiez.
Ses valeurs et les vôtres, là où elles diffèrent :</translation>
    </message>
    <message>
        <source>Another user deleted this record of table %1 while you were editing it.
Your values:</source>
        <translation>Un autre utilisateur a supprimé cet enregistrement de la table %1 pendant que vous le modifiiez.
Vos valeurs :</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Champ</translation>
    </message>
    <message>
        <source>Their value</source>
        <translation>Sa valeur</translation>
    </message>
    <message>
        <source>Your value</source>
        <translation>Votre valeur</translation>
    </message>
    <message>
        <source>&amp;Keep mine</source>
        <translation>&amp;Garder les miennes</translation>
    </message>
    <message>
        <source>&amp;Take theirs</source>
        <translation>&amp;Prendre les siennes</translation>
    </message>
    <message>
        <source>&amp;Insert mine again</source>
        <translation>&amp;Insérer les miennes à nouveau</translation>
    </message>
    <message>
        <source>&amp;Drop mine</source>
        <translation>&amp;Abandonner les miennes</translation>
    </message>
    <message>
        <source>&amp;Back to editing</source>
        <translation>&amp;Retour à la modification</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(vide)</translation>
    </message>
    <message>
        <source>(%1 bytes)</source>
        <translation>(%1 octets)</translation>
    </message>
</context>
<context>
    <name>vyn::TDBNavigator</name>
    <message>
        <source>First record</source>
        <translation>Premier enregistrement</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Enregistrement précédent</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Enregistrement suivant</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Dernier enregistrement</translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation>Insérer un enregistrement</translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation>Supprimer l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Edit record</source>
        <translation>Modifier l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Valider les modifications</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Annuler les modifications</translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation>Rafraîchir les données</translation>
    </message>
</context>
<context>
    <name>vyn::TFontDialog</name>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Police :</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Taille :</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Gras</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Italique</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Souligné</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>&amp;Barré</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Couleur :</translation>
    </message>
    <message>
        <source>Sc&amp;ript:</source>
        <translation>Sc&amp;ript :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Window text</source>
        <translation>Texte de fenêtre</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
    <message>
        <source>Charset %1</source>
        <translation>Jeu de caractères %1</translation>
    </message>
    <message>
        <source>Enter a font name</source>
        <translation>Saisissez un nom de police</translation>
    </message>
    <message>
        <source>Size must be between %1 and %2</source>
        <translation>La taille doit être comprise entre %1 et %2</translation>
    </message>
</context>
<context>
    <name>vyn::TRichEdit</name>
    <message>
        <source>There is no default printer currently selected</source>
        <translation>Aucune imprimante par défaut n&apos;est sélectionnée</translation>
    </message>
    <message>
        <source>Printing &quot;%1&quot; failed</source>
        <translation>L&apos;impression de « %1 » a échoué</translation>
    </message>
</context>
<context>
    <name>vyn::VynConst</name>
    <message>
        <source>Prompt on replace</source>
        <translation>Confirmer le remplacement</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>Portée</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>Texte sélectionné</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Dès</translation>
    </message>
    <message>
        <source>Only for</source>
        <translation>Seul</translation>
    </message>
    <message>
        <source>current record</source>
        <translation>l&apos;enregistrement courant</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Origine</translation>
    </message>
    <message>
        <source>From cursor</source>
        <translation>À partir du curseur</translation>
    </message>
    <message>
        <source>Entire scope</source>
        <translation>Toute la portée</translation>
    </message>
    <message>
        <source>Text &apos;%s&apos; not found</source>
        <translation>Texte &apos;%s&apos; introuvable</translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation>Rafraîchir les données</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <comment>dialog caption</comment>
        <translation>Paragraphe</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <comment>menu item</comment>
        <translation>Paragraphe</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Première ligne</translation>
    </message>
    <message>
        <source>Left indent</source>
        <translation>Retrait à gauche</translation>
    </message>
    <message>
        <source>Right indent</source>
        <translation>Retrait à droite</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Centré</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Bullet</source>
        <translation>Puce</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Tout remplacer</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Replace with</source>
        <translation>Remplacer par</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Mots complets</translation>
    </message>
    <message>
        <source>Search / replace</source>
        <translation>Rechercher / Remplacer</translation>
    </message>
    <message>
        <source>Search/replace next</source>
        <translation>Rechercher/remplacer suivant</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insérer</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>First record</source>
        <translation>Premier enregistrement</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Enregistrement précédent</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Enregistrement suivant</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Dernier enregistrement</translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation>Insérer un enregistrement</translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation>Supprimer l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Edit record</source>
        <translation>Modifier l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Valider les modifications</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Annuler les modifications</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Sensible à la casse</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Clone record</source>
        <translation>Dupliquer l&apos;enregistrement</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Police</translation>
    </message>
    <message>
        <source>Basic font</source>
        <translation>Police de base</translation>
    </message>
</context>
<context>
    <name>vyn::VynDB</name>
    <message>
        <source>Screen dont initialize</source>
        <translation>Écran non initialisé</translation>
    </message>
</context>
</TS>
