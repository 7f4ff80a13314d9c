import type { ApiSlice } from "../../core/service";
import { useId, useState } from "react";
import type { ReactNode } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { SchoolSettings, SettingsChange } from "../../core/service/catalogue/schoolAdmin";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { KeptReadView } from "../KeptReadView";
import "./settings.css";

export interface SchoolSettingsDeps {
  api: ApiSlice<{ schoolAdmin: "settings" | "updateSettings" }>;
}

export type FlagKey =
  "printEnabled" | "practiceAnalyticsEnabled" | "practiceDetailVisible" | "aiEnabled";

const FLAGS: FlagKey[] = [
  "printEnabled",
  "practiceAnalyticsEnabled",
  "practiceDetailVisible",
  "aiEnabled",
];

const FLAG_LABELS: Record<FlagKey, MessageKey> = {
  printEnabled: "desktop.admin.settings.flag.printEnabled",
  practiceAnalyticsEnabled: "desktop.admin.settings.flag.practiceAnalyticsEnabled",
  practiceDetailVisible: "desktop.admin.settings.flag.practiceDetailVisible",
  aiEnabled: "desktop.admin.settings.flag.aiEnabled",
};

// Turning these on changes what others get to see of students' work: ask first, naming it.
const ASK_BEFORE_ON: Partial<Record<FlagKey, { title: MessageKey; body: MessageKey }>> = {
  practiceDetailVisible: {
    title: "desktop.admin.settings.confirm.practiceDetailVisible.title",
    body: "desktop.admin.settings.confirm.practiceDetailVisible.body",
  },
  aiEnabled: {
    title: "desktop.admin.settings.confirm.aiEnabled.title",
    body: "desktop.admin.settings.confirm.aiEnabled.body",
  },
};

const REVIEW: Record<SchoolSettings["reviewPolicy"], MessageKey> = {
  single_reviewer: "desktop.admin.settings.review.self",
  self_allowed: "desktop.admin.settings.review.self",
  second_reviewer_required: "desktop.admin.settings.review.second",
  independent: "desktop.admin.settings.review.second",
};

export function SchoolSettingsScreen({
  deps,
  schoolId,
}: {
  deps: SchoolSettingsDeps;
  schoolId: string;
}) {
  const { t } = useI18n();
  const read = useScreenRead(() => deps.api.schoolAdmin.settings(schoolId), [deps, schoolId]);
  const runner = useActionRunner();
  const [saved, setSaved] = useState(false);
  const [asking, setAsking] = useState<FlagKey | null>(null);
  const policiesId = useId();

  const save = async (change: SettingsChange) => {
    setAsking(null);
    setSaved(false);
    const outcome = await runner.run(() => deps.api.schoolAdmin.updateSettings(schoolId, change));
    if (outcome === null) return;
    if (outcome.ok) setSaved(true);
    // Read again either way: a refusal usually means someone else changed the settings.
    read.reload();
  };

  const toggle = (settings: SchoolSettings, key: FlagKey) =>
    save({ [key]: !settings[key], expectedRevision: settings.revision });

  // The review rule is sent by its current name; the older names read the same.
  const switchReview = (settings: SchoolSettings) => {
    if (runner.busy) return;
    const second = REVIEW[settings.reviewPolicy] === "desktop.admin.settings.review.second";
    void save({
      reviewPolicy: second ? "single_reviewer" : "second_reviewer_required",
      expectedRevision: settings.revision,
    });
  };

  const press = (settings: SchoolSettings, key: FlagKey) => {
    if (runner.busy) return;
    if (!settings[key] && ASK_BEFORE_ON[key]) setAsking(key);
    else void toggle(settings, key);
  };

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-settings">
      <h1>{t("desktop.admin.settings.title")}</h1>
      <p className="vx-admin-lead">{t("desktop.admin.settings.lead")}</p>
      <ActionErrorNotice error={runner.error} />
      <div aria-live="polite">
        {saved ? (
          <p className="vx-notice vx-notice--success">{t("desktop.admin.settings.saved")}</p>
        ) : null}
      </div>
      <KeptReadView state={read.state} reload={read.reload}>
        {(settings) => (
          <>
            <section className="vx-card vx-stack" aria-labelledby={policiesId}>
              <h2 id={policiesId}>{t("desktop.admin.settings.policies")}</h2>
              <dl className="vx-settings-policies" data-testid="settings-policies">
                <Policy testId="setting-language" label={t("desktop.admin.settings.language")}>
                  {settings.defaultLocale === "mr" ? t("language.name.mr") : t("language.name.en")}
                </Policy>
                <Policy testId="setting-timezone" label={t("desktop.admin.settings.timezone")}>
                  {settings.timezone}
                </Policy>
                <Policy testId="setting-review" label={t("desktop.admin.settings.review")}>
                  <span>
                    {t(REVIEW[settings.reviewPolicy] ?? "desktop.admin.settings.review.self")}
                  </span>{" "}
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid="change-reviewPolicy"
                    disabled={runner.busy}
                    onClick={() => switchReview(settings)}
                  >
                    {REVIEW[settings.reviewPolicy] === "desktop.admin.settings.review.second"
                      ? t("desktop.admin.settings.review.allowSelf")
                      : t("desktop.admin.settings.review.requireSecond")}
                  </button>
                </Policy>
                <Policy testId="setting-mfa" label={t("desktop.admin.settings.mfa")}>
                  {settings.staffMfaPolicy === "all_staff"
                    ? t("desktop.admin.settings.mfa.all_staff")
                    : t("desktop.admin.settings.mfa.privileged")}
                </Policy>
              </dl>
            </section>
            <ul
              className="vx-card vx-admin-list"
              aria-label={t("desktop.admin.settings.flags")}
              data-testid="settings-flags"
            >
              {FLAGS.map((key) => (
                <FlagRow
                  key={key}
                  flag={key}
                  on={settings[key]}
                  busy={runner.busy}
                  onPress={() => press(settings, key)}
                />
              ))}
            </ul>
            {asking !== null && ASK_BEFORE_ON[asking] ? (
              <ConfirmDialog
                testId="setting-confirm"
                title={t(ASK_BEFORE_ON[asking].title)}
                body={t(ASK_BEFORE_ON[asking].body)}
                confirmLabel={t("desktop.admin.settings.turnOn")}
                onConfirm={() => void toggle(settings, asking)}
                onCancel={() => setAsking(null)}
              />
            ) : null}
          </>
        )}
      </KeptReadView>
    </section>
  );
}

function Policy({
  testId,
  label,
  children,
}: {
  testId: string;
  label: string;
  children: ReactNode;
}) {
  return (
    <div className="vx-admin-row" data-testid={testId}>
      <dt className="vx-admin-row__name">{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function FlagRow({
  flag,
  on,
  busy,
  onPress,
}: {
  flag: FlagKey;
  on: boolean;
  busy: boolean;
  onPress(): void;
}) {
  const { t } = useI18n();
  const labelId = useId();
  return (
    <li className="vx-admin-row" data-testid={`setting-${flag}`}>
      <span className="vx-admin-row__name" id={labelId}>
        {t(FLAG_LABELS[flag])}
      </span>
      <button
        type="button"
        role="switch"
        className="vx-switch"
        aria-checked={on}
        aria-labelledby={labelId}
        data-testid={`toggle-${flag}`}
        disabled={busy}
        onClick={onPress}
      >
        <span className="vx-switch__track" aria-hidden="true" />
        <span className="vx-switch__text">
          {on ? t("desktop.admin.settings.on") : t("desktop.admin.settings.off")}
        </span>
      </button>
    </li>
  );
}
