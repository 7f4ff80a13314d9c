import { useCallback, useState } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { JournalCard } from "./JournalCard";
import type { JournalDeps } from "./journalDeps";
import { EMPTY_MEMORY, type EditorMemory, type Journal } from "./model";

/** The practical journal route (`journal`). */
export function JournalScreen({ deps }: { deps: JournalDeps }) {
  const { t } = useI18n();
  const read = useScreenRead(() => deps.api.student.journals(deps.schoolId), [deps], {
    remember: "student.journal",
  });
  // A re-read after a save or a failed one replaces the list in place: the cards, their errors
  // and the drafts stay on screen while it runs.
  const [fresh, setFresh] = useState<{ from: unknown; journals: Journal[] } | null>(null);
  const [memory, setMemory] = useState<Record<string, EditorMemory>>({});

  const reread = useCallback(async () => {
    const res = await deps.api.student.journals(deps.schoolId);
    if (res.ok && read.state.kind === "ready") {
      setFresh({ from: read.state.value, journals: res.value });
    }
  }, [deps, read.state]);

  const remember = useCallback(
    (classroomId: string, change: (m: EditorMemory) => EditorMemory) =>
      setMemory((all) => ({ ...all, [classroomId]: change(all[classroomId] ?? EMPTY_MEMORY) })),
    [],
  );

  return (
    <section className="vx-page vx-stack" data-testid="journals">
      <h1>{t("mobile.journals.title")}</h1>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(loaded) => {
          const journals = fresh && fresh.from === loaded ? fresh.journals : loaded;
          return journals.length === 0 ? (
            <p className="vx-card">{t("journal.empty")}</p>
          ) : (
            journals.map((journal) => (
              <JournalCard
                key={journal.classroomId}
                journal={journal}
                deps={deps}
                memory={memory[journal.classroomId] ?? EMPTY_MEMORY}
                remember={(change) => remember(journal.classroomId, change)}
                reread={reread}
              />
            ))
          );
        }}
      </ScreenReadView>
    </section>
  );
}
