import { useCallback, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import type { ApiSlice } from "../../core/service";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import type { Practical } from "./model";
import { PracticalCard } from "./PracticalCard";

export interface PracticalsDeps {
  schoolId: string;
  api: ApiSlice<{ student: "practicals" | "submitPractical" }>;
}

/** The practicals route (`practicals`). */
export function PracticalsScreen({ deps }: { deps: PracticalsDeps }) {
  const { t } = useI18n();
  const read = useScreenRead(
    async () => {
      const res = await deps.api.student.practicals(deps.schoolId);
      return res.ok ? ok(res.value.practicals) : res;
    },
    [deps],
    { remember: "student.practicals" },
  );
  // Re-reads after a submission replace the list in place, so cards keep their notices.
  const [fresh, setFresh] = useState<{ from: unknown; practicals: Practical[] } | null>(null);
  const [drafts, setDrafts] = useState<Record<string, string>>({});
  const loaded = read.state.kind === "ready" ? read.state.value : null;

  const reread = useCallback(async (): Promise<Practical[] | null> => {
    const res = await deps.api.student.practicals(deps.schoolId);
    if (!res.ok) return null;
    const { practicals } = res.value;
    if (loaded !== null) setFresh({ from: loaded, practicals });
    return practicals;
  }, [deps, loaded]);

  const setDraft = useCallback(
    (id: string, text: string | null) =>
      setDrafts((all) => {
        const next = { ...all };
        if (text === null) delete next[id];
        else next[id] = text;
        return next;
      }),
    [],
  );

  return (
    <section className="vx-page vx-stack" data-testid="student-practicals">
      <h1>{t("mobile.practicals.title")}</h1>
      <p className="vx-muted">{t("practical.rules")}</p>
      <p className="vx-notice vx-notice--info">{t("mobile.practicals.filesGated")}</p>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(value) => {
          const practicals = fresh && fresh.from === value ? fresh.practicals : value;
          return practicals.length === 0 ? (
            <p className="vx-card">{t("practical.empty")}</p>
          ) : (
            practicals.map((practical) => (
              <PracticalCard
                key={practical.id}
                practical={practical}
                draft={drafts[practical.id] ?? ""}
                setDraft={(text) => setDraft(practical.id, text)}
                deps={{ schoolId: deps.schoolId, api: deps.api, reread }}
              />
            ))
          );
        }}
      </ScreenReadView>
    </section>
  );
}
