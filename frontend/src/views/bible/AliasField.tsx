// The alias field. While the writer types (or composes with an input
// method) the text is theirs and stays as typed; it becomes the alias list
// when the field is left, and then shows that list joined with "、".
import { useState } from "react";
import { joinAliases, splitAliases } from "../../model/entityFields";

interface AliasFieldProps {
  aliases: readonly string[];
  onChange(aliases: string[]): void;
}

export function AliasField({ aliases, onChange }: AliasFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      className="bible-input"
      value={draft ?? joinAliases(aliases)}
      placeholder="多个别名/通假字用顿号分隔"
      onFocus={() => setDraft(joinAliases(aliases))}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={() => {
        if (draft !== null && draft !== joinAliases(aliases)) onChange(splitAliases(draft));
        setDraft(null);
      }}
    />
  );
}
