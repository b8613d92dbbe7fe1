<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>vyn::DB</name>
    <message>
        <source>Field index out of range</source>
        <translation>Feldindex außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Feld &apos;%1&apos; nicht gefunden</translation>
    </message>
    <message>
        <source>Record not found</source>
        <translation>Datensatz nicht gefunden</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed dataset</source>
        <translation>Diese Operation ist bei einer geschlossenen Datenmenge nicht möglich</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an open dataset</source>
        <translation>Diese Operation ist bei einer geöffneten Datenmenge nicht möglich</translation>
    </message>
    <message>
        <source>Dataset is in edit or insert mode</source>
        <translation>Die Datenmenge ist im Bearbeitungs- oder Einfügemodus</translation>
    </message>
    <message>
        <source>Cannot modify a read-only dataset</source>
        <translation>Eine schreibgeschützte Datenmenge kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Dataset not in edit or insert mode</source>
        <translation>Die Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; must have a value</source>
        <translation>Feld &apos;%1&apos; muss einen Wert haben</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an empty dataset</source>
        <translation>Diese Operation ist bei einer leeren Datenmenge nicht möglich</translation>
    </message>
    <message>
        <source>No key fields given</source>
        <translation>Keine Schlüsselfelder angegeben</translation>
    </message>
    <message>
        <source>%1 key values given for %2 key fields (%3)</source>
        <translation>%1 Schlüsselwerte für %2 Schlüsselfelder angegeben (%3)</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Feld &apos;%1&apos; kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no value in this state</source>
        <translation>Feld &apos;%1&apos; hat in diesem Zustand keinen Wert</translation>
    </message>
    <message>
        <source>Cannot write the alias configuration &apos;%1&apos;</source>
        <translation>Die Alias-Konfiguration &apos;%1&apos; kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot rename a connected database</source>
        <translation>Eine verbundene Datenbank kann nicht umbenannt werden</translation>
    </message>
    <message>
        <source>Cannot change the alias of a connected database</source>
        <translation>Der Alias einer verbundenen Datenbank kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Cannot change the driver of a connected database</source>
        <translation>Der Treiber einer verbundenen Datenbank kann nicht geändert werden</translation>
    </message>
    <message>
        <source>Alias &apos;%1&apos; not found</source>
        <translation>Alias &apos;%1&apos; nicht gefunden</translation>
    </message>
    <message>
        <source>Path &apos;%1&apos; of database &apos;%2&apos; not found</source>
        <translation>Pfad &apos;%1&apos; der Datenbank &apos;%2&apos; nicht gefunden</translation>
    </message>
    <message>
        <source>Dataset index out of range</source>
        <translation>Datenmengenindex außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>Database &apos;%1&apos; is not connected</source>
        <translation>Datenbank &apos;%1&apos; ist nicht verbunden</translation>
    </message>
    <message>
        <source>The record was deleted by another user</source>
        <translation>Der Datensatz wurde von einem anderen Benutzer gelöscht</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; has no index &apos;%2&apos;</source>
        <translation>Tabelle &apos;%1&apos; hat keinen Index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; orders the open table; it cannot be deleted</source>
        <translation>Index &apos;%1&apos; sortiert die geöffnete Tabelle und kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>FindKey needs an order (IndexName or IndexFieldNames)</source>
        <translation>FindKey benötigt eine Sortierung (IndexName oder IndexFieldNames)</translation>
    </message>
    <message>
        <source>FindKey takes 1 to %1 values</source>
        <translation>FindKey erwartet 1 bis %1 Werte</translation>
    </message>
    <message>
        <source>A table cannot be its own master</source>
        <translation>Eine Tabelle kann nicht ihre eigene Master-Tabelle sein</translation>
    </message>
    <message>
        <source>Missing table name</source>
        <translation>Tabellenname fehlt</translation>
    </message>
    <message>
        <source>Parameter index out of range</source>
        <translation>Parameterindex außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; not found</source>
        <translation>Parameter &apos;%1&apos; nicht gefunden</translation>
    </message>
    <message>
        <source>A query cannot take its parameters from itself</source>
        <translation>Eine Abfrage kann ihre Parameter nicht aus sich selbst beziehen</translation>
    </message>
    <message>
        <source>No value for parameter &apos;%1&apos;</source>
        <translation>Kein Wert für Parameter &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No SQL statement available</source>
        <translation>Keine SQL-Anweisung vorhanden</translation>
    </message>
    <message>
        <source>Invalid alias name &apos;%1&apos;</source>
        <translation>Ungültiger Aliasname &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Alias &apos;%1&apos; already exists</source>
        <translation>Alias &apos;%1&apos; existiert bereits</translation>
    </message>
    <message>
        <source>Invalid parameter for alias &apos;%1&apos;</source>
        <translation>Ungültiger Parameter für Alias &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No configuration mode to add alias &apos;%1&apos; to</source>
        <translation>Kein Konfigurationsmodus, in den Alias &apos;%1&apos; aufgenommen werden kann</translation>
    </message>
    <message>
        <source>Database index out of range</source>
        <translation>Datenbankindex außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>No database name given</source>
        <translation>Kein Datenbankname angegeben</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: a primary key is made with the table, not added to it</source>
        <translation>Tabelle &apos;%1&apos;: Ein Primärschlüssel wird mit der Tabelle angelegt, nicht nachträglich hinzugefügt</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: an index needs a name</source>
        <translation>Tabelle &apos;%1&apos;: Ein Index benötigt einen Namen</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; already has an index &apos;%2&apos;</source>
        <translation>Tabelle &apos;%1&apos; hat bereits einen Index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>A field needs a name</source>
        <translation>Ein Feld benötigt einen Namen</translation>
    </message>
    <message>
        <source>Duplicate field name &apos;%1&apos;</source>
        <translation>Doppelter Feldname &apos;%1&apos;</translation>
    </message>
    <message>
        <source>String field &apos;%1&apos; needs a size</source>
        <translation>Zeichenkettenfeld &apos;%1&apos; benötigt eine Größe</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; needs at least one field</source>
        <translation>Index &apos;%1&apos; benötigt mindestens ein Feld</translation>
    </message>
    <message>
        <source>A table has only one primary key</source>
        <translation>Eine Tabelle hat nur einen Primärschlüssel</translation>
    </message>
    <message>
        <source>An index needs a name</source>
        <translation>Ein Index benötigt einen Namen</translation>
    </message>
    <message>
        <source>Duplicate index name &apos;%1&apos;</source>
        <translation>Doppelter Indexname &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot look itself up in its own dataset</source>
        <translation>Feld &apos;%1&apos; kann nicht in seiner eigenen Datenmenge nachschlagen</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no dataset</source>
        <translation>Feld &apos;%1&apos; hat keine Datenmenge</translation>
    </message>
    <message>
        <source>Cannot access field &apos;%1&apos; as type %2</source>
        <translation>Zugriff auf Feld &apos;%1&apos; als Typ %2 nicht möglich</translation>
    </message>
    <message>
        <source>Invalid value for field &apos;%1&apos;</source>
        <translation>Ungültiger Wert für Feld &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is not a valid value for field &apos;%2&apos;. The allowed range is %3 to %4</source>
        <translation>%1 ist kein gültiger Wert für Feld &apos;%2&apos;. Der zulässige Bereich ist %3 bis %4</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid boolean value for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist kein gültiger boolescher Wert für Feld &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date and time for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist kein gültiger Zeitpunkt (Datum und Uhrzeit) für Feld &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid time for field &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist keine gültige Uhrzeit für Feld &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 is not a blob type</source>
        <translation>%1 ist kein BLOB-Typ</translation>
    </message>
    <message>
        <source>Field type %1 is not supported</source>
        <translation>Feldtyp %1 wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Cannot connect to server &apos;%1&apos;: %2</source>
        <translation>Verbindung zum Server &apos;%1&apos; nicht möglich: %2</translation>
    </message>
    <message>
        <source>Lost the connection to server &apos;%1&apos;: %2</source>
        <translation>Verbindung zum Server &apos;%1&apos; verloren: %2</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is locked by another user; gave up after %2 ms</source>
        <translation>Tabelle &apos;%1&apos; ist von einem anderen Benutzer gesperrt; nach %2 ms aufgegeben</translation>
    </message>
    <message>
        <source>Key violation: %1</source>
        <translation>Schlüsselverletzung: %1</translation>
    </message>
    <message>
        <source>the statement was cancelled (%1)</source>
        <translation>die Anweisung wurde abgebrochen (%1)</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; needs at least one field</source>
        <translation>Tabelle &apos;%1&apos; benötigt mindestens ein Feld</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: &apos;%2&apos; is reserved and cannot name a field</source>
        <translation>Tabelle &apos;%1&apos;: &apos;%2&apos; ist reserviert und kann kein Feldname sein</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; does not exist</source>
        <translation>Tabelle &apos;%1&apos; existiert nicht</translation>
    </message>
    <message>
        <source>The database is not connected to a server</source>
        <translation>Die Datenbank ist mit keinem Server verbunden</translation>
    </message>
    <message>
        <source>Use named parameters (:Name), not &apos;?&apos;: %1</source>
        <translation>Benannte Parameter (:Name) verwenden, nicht &apos;?&apos;: %1</translation>
    </message>
    <message>
        <source>Query returns no records: %1</source>
        <translation>Abfrage liefert keine Datensätze: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to order by</source>
        <translation>&apos;%1&apos; hat kein Feld &apos;%2&apos; zum Sortieren</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to link on</source>
        <translation>&apos;%1&apos; hat kein Feld &apos;%2&apos; zum Verknüpfen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to look up</source>
        <translation>&apos;%1&apos; hat kein Feld &apos;%2&apos; zum Nachschlagen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a query; index &apos;%2&apos; cannot be added</source>
        <translation>&apos;%1&apos; ist eine Abfrage; Index &apos;%2&apos; kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a query; it has no index &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist eine Abfrage und hat keinen Index &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Query &apos;%1&apos; is read-only</source>
        <translation>Abfrage &apos;%1&apos; ist schreibgeschützt</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the edit because another user deleted the record</source>
        <translation>Bearbeiten nicht möglich, da ein anderer Benutzer den Datensatz gelöscht hat</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the delete because another user deleted the record</source>
        <translation>Löschen nicht möglich, da ein anderer Benutzer den Datensatz gelöscht hat</translation>
    </message>
    <message>
        <source>order by</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no field &apos;%2&apos; to %3</source>
        <translation>&apos;%1&apos; hat kein Feld &apos;%2&apos; zum %3</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: invalid record key</source>
        <translation>Tabelle &apos;%1&apos;: ungültiger Datensatzschlüssel</translation>
    </message>
    <message>
        <source>link on</source>
        <translation>Verknüpfen</translation>
    </message>
    <message>
        <source>look up</source>
        <translation>Nachschlagen</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is read-only</source>
        <translation>Tabelle &apos;%1&apos; ist schreibgeschützt</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the %1 because another user deleted the record</source>
        <translation>Vorgang %1 nicht möglich, da ein anderer Benutzer den Datensatz gelöscht hat</translation>
    </message>
    <message>
        <source>Couldn&apos;t perform the %1 because another user changed the record</source>
        <translation>Vorgang %1 nicht möglich, da ein anderer Benutzer den Datensatz geändert hat</translation>
    </message>
    <message>
        <source>Index &apos;%1&apos; of &apos;%2&apos; names no field &apos;%3&apos;</source>
        <translation>Index &apos;%1&apos; von &apos;%2&apos; nennt kein Feld &apos;%3&apos;</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: records share a key of unique index &apos;%2&apos;; it was not made</source>
        <translation>Tabelle &apos;%1&apos;: Datensätze haben denselben Schlüssel im eindeutigen Index &apos;%2&apos;; er wurde nicht angelegt</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no type</source>
        <translation>Feld &apos;%1&apos; hat keinen Typ</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a table file</source>
        <translation>&apos;%1&apos; ist keine Tabellendatei</translation>
    </message>
    <message>
        <source>Cannot open table &apos;%1&apos;: %2</source>
        <translation>Tabelle &apos;%1&apos; kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has columns named rowid, _rowid_ and oid; it cannot be read</source>
        <translation>&apos;%1&apos; hat Spalten namens rowid, _rowid_ und oid und kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: the record cannot be read back</source>
        <translation>Tabelle &apos;%1&apos;: Der Datensatz kann nicht zurückgelesen werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds no table</source>
        <translation>&apos;%1&apos; enthält keine Tabelle</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds more than one table</source>
        <translation>&apos;%1&apos; enthält mehr als eine Tabelle</translation>
    </message>
    <message>
        <source>Cannot create table &apos;%1&apos;: folder &apos;%2&apos; does not exist</source>
        <translation>Tabelle &apos;%1&apos; kann nicht erstellt werden: Ordner &apos;%2&apos; existiert nicht</translation>
    </message>
    <message>
        <source>Cannot create table &apos;%1&apos; in &apos;%2&apos;</source>
        <translation>Tabelle &apos;%1&apos; kann nicht in &apos;%2&apos; erstellt werden</translation>
    </message>
    <message>
        <source>Cannot delete table &apos;%1&apos;</source>
        <translation>Tabelle &apos;%1&apos; kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>A query can reach at most 10 tables</source>
        <translation>Eine Abfrage kann höchstens 10 Tabellen ansprechen</translation>
    </message>
    <message>
        <source>Driver &apos;%1&apos; is not built into this copy of Vyn: %2</source>
        <translation>Der Treiber &apos;%1&apos; ist in dieser Vyn-Ausgabe nicht enthalten: %2</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: field name &apos;%2&apos; is longer than %3 bytes</source>
        <translation>Tabelle &apos;%1&apos;: Der Feldname &apos;%2&apos; ist länger als %3 Bytes</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this key</source>
        <translation>Schlüsselverletzung: Die Tabelle &apos;%1&apos; enthält bereits einen Datensatz mit diesem Schlüssel</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this primary key (%2)</source>
        <translation>Schlüsselverletzung: Die Tabelle &apos;%1&apos; enthält bereits einen Datensatz mit diesem Primärschlüssel (%2)</translation>
    </message>
    <message>
        <source>Key violation: table &apos;%1&apos; already has a record with this key of index &apos;%2&apos; (%3)</source>
        <translation>Schlüsselverletzung: Die Tabelle &apos;%1&apos; enthält bereits einen Datensatz mit diesem Schlüssel des Index &apos;%2&apos; (%3)</translation>
    </message>
    <message>
        <source>Driver &apos;%1&apos; not found; the drivers in this program: %2. A driver built with Vyn is in a program that links its CMake target (Vyn::db_&lt;engine&gt;, or Vyn::Vyn for all)</source>
        <translation>Treiber &apos;%1&apos; nicht gefunden; die Treiber in diesem Programm: %2. Ein mit Vyn gebauter Treiber ist in einem Programm enthalten, das sein CMake-Ziel bindet (Vyn::db_&lt;engine&gt; oder Vyn::Vyn für alle)</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; is read-only: it has no primary key or unique index to tell its records apart</source>
        <translation>Die Tabelle &apos;%1&apos; ist schreibgeschützt: Sie hat keinen Primärschlüssel und keinen eindeutigen Index, der ihre Datensätze unterscheidet</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: auto-increment field &apos;%2&apos; is the primary key; no other can be made</source>
        <translation>Tabelle &apos;%1&apos;: Das Autoinkrement-Feld &apos;%2&apos; ist der Primärschlüssel; ein anderer kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; in IndexFieldNames: after &apos;:&apos; only D (descending) and N (without case) are known</source>
        <translation>&apos;%1&apos; in IndexFieldNames: Nach &apos;:&apos; sind nur D (absteigend) und N (ohne Groß-/Kleinschreibung) bekannt</translation>
    </message>
    <message>
        <source>Table name &apos;%1&apos; is longer than %2 bytes</source>
        <translation>Der Tabellenname &apos;%1&apos; ist länger als %2 Bytes</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos;: index name &apos;%2&apos; is too long (the engine keeps %3 bytes of &apos;%4&apos;)</source>
        <translation>Tabelle &apos;%1&apos;: Der Indexname &apos;%2&apos; ist zu lang (die Datenbank behält %3 Bytes von &apos;%4&apos;)</translation>
    </message>
    <message>
        <source>A table of &apos;%1&apos; is locked by another user; gave up after %2 ms</source>
        <translation>Eine Tabelle von &apos;%1&apos; ist von einem anderen Benutzer gesperrt; nach %2 ms aufgegeben</translation>
    </message>
    <message>
        <source>One of the tables %1 is locked by another user; gave up after %2 ms</source>
        <translation>Eine der Tabellen %1 ist von einem anderen Benutzer gesperrt; nach %2 ms aufgegeben</translation>
    </message>
    <message>
        <source>Cannot connect to server &apos;%1&apos;: schema &apos;%2&apos; does not exist</source>
        <translation>Verbindung zum Server &apos;%1&apos; nicht möglich: Das Schema &apos;%2&apos; existiert nicht</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot hold the character NUL: the server&apos;s text has none</source>
        <translation>Feld &apos;%1&apos; kann das Zeichen NUL nicht aufnehmen: Text auf dem Server kennt es nicht</translation>
    </message>
    <message>
        <source>Parameter &apos;%1&apos; cannot hold the character NUL: the server&apos;s text has none</source>
        <translation>Parameter &apos;%1&apos; kann das Zeichen NUL nicht aufnehmen: Text auf dem Server kennt es nicht</translation>
    </message>
    <message>
        <source>Table file &apos;%1&apos; is damaged</source>
        <translation>Die Tabellendatei &apos;%1&apos; ist beschädigt</translation>
    </message>
    <message>
        <source>A transaction is already active</source>
        <translation>Eine Transaktion ist bereits aktiv</translation>
    </message>
    <message>
        <source>This table cannot keep a search index of &apos;%1&apos;</source>
        <translation>Diese Tabelle kann keinen Suchindex für &apos;%1&apos; führen</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; has no memo field &apos;%2&apos; to keep a search index of</source>
        <translation>Tabelle &apos;%1&apos; hat kein Memofeld &apos;%2&apos;, für das ein Suchindex geführt werden könnte</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; needs a key of one field to keep a search index</source>
        <translation>Tabelle &apos;%1&apos; braucht einen Schlüssel aus einem Feld, um einen Suchindex zu führen</translation>
    </message>
    <message>
        <source>its engine sends no change notices</source>
        <translation>ihre Datenbank meldet keine Änderungen</translation>
    </message>
    <message>
        <source>a query&apos;s result is read once; run it again to see changes</source>
        <translation>das Ergebnis einer Abfrage wird einmal gelesen; führen Sie sie erneut aus, um Änderungen zu sehen</translation>
    </message>
    <message>
        <source>it has no change trigger and none could be added: %1</source>
        <translation>sie hat keinen Änderungstrigger, und keiner konnte angelegt werden: %1</translation>
    </message>
</context>
<context>
    <name>vyn::Exception</name>
    <message>
        <source>Operation aborted</source>
        <translation>Vorgang abgebrochen</translation>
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
        <translation>Rücktaste</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>PgUp</source>
        <translation>Bild auf</translation>
    </message>
    <message>
        <source>PgDn</source>
        <translation>Bild ab</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Pos1</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Ins</source>
        <translation>Einfg</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Entf</translation>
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
        <translation>Num Entf</translation>
    </message>
    <message>
        <source>Num /</source>
        <translation>Num /</translation>
    </message>
    <message>
        <source>Shift+</source>
        <translation>Umschalt+</translation>
    </message>
    <message>
        <source>Ctrl+</source>
        <translation>Strg+</translation>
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
        <translation>Datensatz löschen?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>A&amp;bbrechen</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>A&amp;lle</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;ein, keine</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Ja, &amp;alle</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>Datei&amp;name:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>No printer is installed: save as PDF</source>
        <translation>Kein Drucker installiert: als PDF speichern</translation>
    </message>
    <message>
        <source>Printing &quot;%1&quot; failed: cannot write the file &quot;%2&quot;: %3</source>
        <translation>Drucken von „%1“ fehlgeschlagen: Die Datei „%2“ kann nicht geschrieben werden: %3</translation>
    </message>
    <message>
        <source>Record changed by another user</source>
        <translation>Datensatz von einem anderen Benutzer geändert</translation>
    </message>
    <message>
        <source>Record deleted by another user</source>
        <translation>Datensatz von einem anderen Benutzer gelöscht</translation>
    </message>
    <message>
        <source>Another user changed this record of table %1 while you were editing it.
Their values and yours where they differ:</source>
        <translation>Ein anderer Benutzer hat diesen Datensatz der Tabelle %1 geändert, während Sie ihn bearbeitet haben.
Seine und Ihre Werte, wo sie sich unterscheiden:</translation>
    </message>
    <message>
        <source>Another user deleted this record of table %1 while you were editing it.
Your values:</source>
        <translation>Ein anderer Benutzer hat diesen Datensatz der Tabelle %1 gelöscht, während Sie ihn bearbeitet haben.
Ihre Werte:</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Their value</source>
        <translation>Sein Wert</translation>
    </message>
    <message>
        <source>Your value</source>
        <translation>Ihr Wert</translation>
    </message>
    <message>
        <source>&amp;Keep mine</source>
        <translation>&amp;Meine behalten</translation>
    </message>
    <message>
        <source>&amp;Take theirs</source>
        <translation>&amp;Seine übernehmen</translation>
    </message>
    <message>
        <source>&amp;Insert mine again</source>
        <translation>Meine neu &amp;einfügen</translation>
    </message>
    <message>
        <source>&amp;Drop mine</source>
        <translation>Meine &amp;verwerfen</translation>
    </message>
    <message>
        <source>&amp;Back to editing</source>
        <translation>&amp;Zurück zur Bearbeitung</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>(%1 bytes)</source>
        <translation>(%1 Bytes)</translation>
    </message>
</context>
<context>
    <name>vyn::TDBNavigator</name>
    <message>
        <source>First record</source>
        <translation>Erster Datensatz</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Vorheriger Datensatz</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Nächster Datensatz</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Letzter Datensatz</translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation>Datensatz einfügen</translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation>Datensatz löschen</translation>
    </message>
    <message>
        <source>Edit record</source>
        <translation>Datensatz bearbeiten</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Änderungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation>Daten aktualisieren</translation>
    </message>
</context>
<context>
    <name>vyn::TFontDialog</name>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Schriftart:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Größe:</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>F&amp;ett</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Kursiv</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>&amp;Durchgestrichen</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Sc&amp;ript:</source>
        <translation>Sk&amp;ript:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Window text</source>
        <translation>Fenstertext</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Charset %1</source>
        <translation>Zeichensatz %1</translation>
    </message>
    <message>
        <source>Enter a font name</source>
        <translation>Schriftartnamen eingeben</translation>
    </message>
    <message>
        <source>Size must be between %1 and %2</source>
        <translation>Die Größe muss zwischen %1 und %2 liegen</translation>
    </message>
</context>
<context>
    <name>vyn::TRichEdit</name>
    <message>
        <source>There is no default printer currently selected</source>
        <translation>Derzeit ist kein Standarddrucker ausgewählt</translation>
    </message>
    <message>
        <source>Printing &quot;%1&quot; failed</source>
        <translation>Drucken von „%1“ fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>vyn::VynConst</name>
    <message>
        <source>Prompt on replace</source>
        <translation>Vor Ersetzen fragen</translation>
    </message>
    <message>
        <source>Scope</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message>
        <source>Selected text</source>
        <translation>Ausgewählter Text</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>Only for</source>
        <translation>Nur für</translation>
    </message>
    <message>
        <source>current record</source>
        <translation>aktuellen Datensatz</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Ursprung</translation>
    </message>
    <message>
        <source>From cursor</source>
        <translation>Ab Cursor</translation>
    </message>
    <message>
        <source>Entire scope</source>
        <translation>Gesamter Bereich</translation>
    </message>
    <message>
        <source>Text &apos;%s&apos; not found</source>
        <translation>Text &apos;%s&apos; nicht gefunden</translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation>Daten aktualisieren</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <comment>dialog caption</comment>
        <translation>Absatz</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <comment>menu item</comment>
        <translation>Absatz</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Erste Zeile</translation>
    </message>
    <message>
        <source>Left indent</source>
        <translation>Einzug links</translation>
    </message>
    <message>
        <source>Right indent</source>
        <translation>Einzug rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Zentriert</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Bullet</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Text to find</source>
        <translation>Suchen nach</translation>
    </message>
    <message>
        <source>Replace with</source>
        <translation>Ersetzen durch</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Whole words only</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>Search / replace</source>
        <translation>Suchen / Ersetzen</translation>
    </message>
    <message>
        <source>Search/replace next</source>
        <translation>Weitersuchen/-ersetzen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>First record</source>
        <translation>Erster Datensatz</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Vorheriger Datensatz</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Nächster Datensatz</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Letzter Datensatz</translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation>Datensatz einfügen</translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation>Datensatz löschen</translation>
    </message>
    <message>
        <source>Edit record</source>
        <translation>Datensatz bearbeiten</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Änderungen übernehmen</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Clone record</source>
        <translation>Datensatz duplizieren</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Basic font</source>
        <translation>Grundschrift</translation>
    </message>
</context>
<context>
    <name>vyn::VynDB</name>
    <message>
        <source>Screen dont initialize</source>
        <translation>Bildschirm nicht initialisiert</translation>
    </message>
</context>
</TS>
