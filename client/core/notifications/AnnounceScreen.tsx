import { useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useI18n } from "../i18n/I18nProvider";
import type { Member } from "../frame/member";
import { ok } from "../result";
import type { Announcement, ApiSlice } from "../service";
import { Field } from "../ui/Field";
import { FormActions } from "../ui/FormActions";
import { ScreenReadView } from "../ui/ScreenReadView";
import { useActionRunner } from "../ui/useActionRunner";
import { useScreenRead } from "../ui/useScreenRead";
import {
  classesFor,
  DAYS_DEFAULT,
  draftProblem,
  newAnnouncement,
  parseDays,
  tabForKey,
  TEXT_MAX,
} from "./announceForm";
import type { AnnounceDraft, MessageLanguage } from "./announceForm";
import { AnnouncementList } from "./AnnouncementList";
import { AnnouncePreview } from "./AnnouncePreview";

/** What the screen calls of `api`: the classes and the post go through the member's role's group. */
export type AnnounceCalls = {
  schoolAdmin: "classrooms" | "postAnnouncement";
  teacher: "classrooms" | "postAnnouncement";
  notifications: "announcements";
};

export interface AnnounceScreenProps {
  api: ApiSlice<AnnounceCalls>;
  now(): number;
  member: Pick<Member, "role" | "schoolId" | "schoolName" | "membershipId">;
}

const LANGUAGES: readonly MessageLanguage[] = ["en", "mr"];

const EMPTY_DRAFT: AnnounceDraft = { classroomId: "", days: DAYS_DEFAULT, en: "", mr: "" };

export function AnnounceScreen({ api, now, member }: AnnounceScreenProps) {
  const { t, errorText } = useI18n();
  const group = member.role === "school_admin" ? api.schoolAdmin : api.teacher;
  const classes = useScreenRead(async () => {
    const res = await group.classrooms(member.schoolId);
    return res.ok ? ok(classesFor(res.value, member)) : res;
  }, [group, member.schoolId, member.membershipId, member.role]);
  const [draft, setDraft] = useState<AnnounceDraft>(EMPTY_DRAFT);
  const [tab, setTab] = useState<MessageLanguage>("en");
  const [posted, setPosted] = useState(false);
  const [listRound, setListRound] = useState(0);
  const runner = useActionRunner();
  const tabs = useRef<Record<MessageLanguage, HTMLButtonElement | null>>({ en: null, mr: null });

  const list = useScreenRead(
    () =>
      draft.classroomId === ""
        ? Promise.resolve(ok<Announcement[]>([]))
        : api.notifications.announcements(member.schoolId, draft.classroomId),
    [api, member.schoolId, draft.classroomId, listRound],
  );

  // While a post runs the form stays as it was sent.
  const edit = (change: Partial<AnnounceDraft>) => {
    if (runner.busy) return;
    setDraft((old) => ({ ...old, ...change }));
  };

  const chooseTab = (next: MessageLanguage, focus: boolean) => {
    if (runner.busy) return;
    setTab(next);
    if (focus) tabs.current[next]?.focus();
  };

  const onTabKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    const next = tabForKey(event.key, tab);
    if (next === null) return;
    event.preventDefault();
    chooseTab(next, true);
  };

  const problem = draftProblem(draft);
  const days = parseDays(draft.days);
  const invalidFields = new Set(runner.error?.fields ?? []);

  const post = async () => {
    const request = newAnnouncement(draft, now());
    if (request === null || runner.busy) return;
    setPosted(false);
    const classroomId = draft.classroomId;
    const outcome = await runner.run(() =>
      group.postAnnouncement(member.schoolId, classroomId, request),
    );
    if (!outcome?.ok) return;
    setDraft((old) => ({ ...old, en: "", mr: "" }));
    setPosted(true);
    setListRound((round) => round + 1);
  };

  const hint =
    problem === "days"
      ? t("desktop.announce.validDays")
      : problem === null
        ? t("desktop.announce.visibilityHint")
        : t("desktop.announce.readyHint");

  return (
    <section className="vx-page vx-stack vx-announce" data-density="compact" data-testid="announce">
      <h1>{t("desktop.announce.title")}</h1>
      <p className="vx-muted">{t("desktop.announce.lead")}</p>
      <ScreenReadView state={classes.state} reload={classes.reload}>
        {(rooms) => {
          const room = rooms.find((entry) => entry.id === draft.classroomId) ?? null;
          return (
            <>
              <div className="vx-announce__layout">
                <form
                  className="vx-card vx-stack vx-announce__form"
                  data-testid="announce-form"
                  aria-busy={runner.busy}
                  noValidate
                  onSubmit={(event) => {
                    event.preventDefault();
                    void post();
                  }}
                >
                  <fieldset className="vx-announce__group vx-stack-tight">
                    <legend>{t("desktop.announce.audience")}</legend>
                    <Field label={t("desktop.announce.class")} id="vx-announce-class">
                      {(control) => (
                        <select
                          {...control}
                          data-testid="announce-class"
                          value={draft.classroomId}
                          onChange={(event) => {
                            edit({ classroomId: event.target.value });
                            if (!runner.busy) setPosted(false);
                          }}
                        >
                          <option value="">{t("desktop.exam.choose")}</option>
                          {rooms.map((entry) => (
                            <option key={entry.id} value={entry.id}>
                              {entry.name}
                            </option>
                          ))}
                        </select>
                      )}
                    </Field>
                    <Field
                      label={t("desktop.announce.days")}
                      id="vx-announce-days"
                      controlClassName="vx-announce__days"
                      describedBy="vx-announce-hint"
                      invalid={days === null || invalidFields.has("expiresAt")}
                    >
                      {(control) => (
                        <div className="vx-cluster">
                          <input
                            {...control}
                            data-testid="announce-days"
                            type="text"
                            inputMode="numeric"
                            value={draft.days}
                            onChange={(event) => edit({ days: event.target.value })}
                          />
                          <span className="vx-muted">{t("desktop.announce.daysUnit")}</span>
                        </div>
                      )}
                    </Field>
                  </fieldset>
                  <fieldset className="vx-announce__group vx-stack-tight">
                    <legend>{t("desktop.announce.compose")}</legend>
                    <p className="vx-muted">{t("desktop.announce.languageHint")}</p>
                    <div
                      role="tablist"
                      className="vx-announce__tabs"
                      aria-label={t("desktop.announce.messageLanguage")}
                    >
                      {LANGUAGES.map((language) => {
                        const filled = draft[language].trim() !== "";
                        return (
                          <button
                            key={language}
                            ref={(element) => {
                              tabs.current[language] = element;
                            }}
                            type="button"
                            role="tab"
                            id={`vx-announce-tab-${language}`}
                            className="vx-announce__tab"
                            data-testid={`announce-tab-${language}`}
                            aria-selected={tab === language}
                            aria-controls={`vx-announce-panel-${language}`}
                            tabIndex={tab === language ? 0 : -1}
                            onClick={() => chooseTab(language, false)}
                            onKeyDown={onTabKey}
                          >
                            <span lang={language}>{t(`desktop.announce.tab.${language}`)}</span>
                            <span className="vx-announce__tab-state">
                              {t(
                                filled
                                  ? "desktop.announce.added"
                                  : language === "en"
                                    ? "desktop.announce.required"
                                    : "desktop.announce.optional",
                              )}
                            </span>
                          </button>
                        );
                      })}
                    </div>
                    {LANGUAGES.map((language) => (
                      <div
                        key={language}
                        role="tabpanel"
                        id={`vx-announce-panel-${language}`}
                        aria-labelledby={`vx-announce-tab-${language}`}
                        hidden={tab !== language}
                      >
                        <Field
                          label={t(`desktop.announce.${language}`)}
                          id={`vx-announce-${language}`}
                          hint={t("common.charCount", {
                            used: draft[language].length,
                            max: TEXT_MAX,
                          })}
                          invalid={
                            invalidFields.has(`text.${language}`) || invalidFields.has("text")
                          }
                        >
                          {(control) => (
                            <textarea
                              {...control}
                              data-testid={`announce-${language}`}
                              lang={language}
                              rows={5}
                              maxLength={TEXT_MAX}
                              readOnly={runner.busy}
                              value={draft[language]}
                              onChange={(event) => edit({ [language]: event.target.value })}
                            />
                          )}
                        </Field>
                      </div>
                    ))}
                  </fieldset>
                  <div className="vx-stack-tight">
                    {runner.error ? (
                      <div
                        className="vx-notice vx-notice--danger"
                        role="alert"
                        data-testid="announce-error"
                      >
                        <p>{errorText(runner.error.code)}</p>
                      </div>
                    ) : null}
                    {posted ? (
                      <p
                        className="vx-notice vx-notice--success"
                        role="status"
                        data-testid="announce-posted"
                      >
                        {t("desktop.announce.posted")}
                      </p>
                    ) : null}
                    <p className="vx-field-hint" id="vx-announce-hint" data-testid="announce-hint">
                      {hint}
                    </p>
                    <FormActions
                      submit={t("desktop.announce.post")}
                      testId="announce-post"
                      ready={problem === null}
                      busy={runner.busy}
                    />
                  </div>
                </form>
                <AnnouncePreview
                  schoolName={member.schoolName}
                  className={room?.name ?? null}
                  tab={tab}
                  en={draft.en}
                  mr={draft.mr}
                  days={days}
                />
              </div>
              {draft.classroomId !== "" ? (
                <ScreenReadView state={list.state} reload={list.reload}>
                  {(entries) => <AnnouncementList announcements={entries} now={now()} />}
                </ScreenReadView>
              ) : null}
            </>
          );
        }}
      </ScreenReadView>
    </section>
  );
}
